#pragma once

#include <string>

#include "platform/host/desktop_interface.h"

// Finds and loads the desktop module on first need. A process that shows
// nothing never loads it, and with it none of the desktop libraries.
namespace platform::system {

// The module's file name, next to the executables.
inline constexpr const char* kDesktopModuleFile = "libveltorun-desktop.so";

// Where the module is looked for: VELTORUN_DESKTOP_MODULE when set (made
// absolute against the current folder), else kDesktopModuleFile in the
// folder of the running executable. Empty when neither can be named.
std::string DesktopModulePath();

// Loads the module at `path` (an absolute host path) and asks its entry point
// for the desktop of `interfaceVersion`. Null when the file cannot be loaded,
// has no entry point or offers another version; `why` then says so, in
// UTF-8. A loaded module stays loaded for the rest of the process.
IDesktop* LoadDesktopModule(const std::string& path, int interfaceVersion, std::string& why);

// The process's desktop. Null while headless is requested (VELTORUN_HEADLESS=1:
// nothing is loaded then). Otherwise the first call loads the module from
// DesktopModulePath() and every later call answers the same; when it cannot
// be loaded, that first call writes one "[debug] " line saying why on
// standard error and the desktop stays null. Window thread only.
IDesktop* GetDesktop();

// The desktop for windows: loaded even while headless is requested, since
// windows exist then too (hidden, on SDL's offscreen driver). Null when the
// module cannot be loaded or no video driver opens.
IDesktop* GetWindowDesktop();

// GetDesktop() when its display opens on a screen a person can see (see
// IDesktop::OpenDisplay), else null: what boxes, dialogs and the clipboard
// show themselves on.
IDesktop* GetVisibleDesktop();

}  // namespace platform::system
