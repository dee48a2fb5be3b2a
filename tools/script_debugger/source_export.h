#pragma once

#include <string>

#include "foundation/contracts/ide_wnd_interface.h"
#include "platform/handles.h"
#include "tools/script_debugger/debug_info.h"

namespace dpanalysis {

// The name of the shared block that carries an open request's file name.
inline constexpr const char* kOpenSourceBlockName = "KolmxOpenSourceFile";
// The message the development environment's window gets: first the line.
inline constexpr std::uint32_t kOpenSourceMessage = 0x0400 + 1;

// Writes every source file of the debug information below the folder, its
// folders created: a name's backslashes and slashes both separate folders,
// and a name that is empty or would lead outside the folder is skipped. Each
// file holds the bytes as stored, written whole or not at all; false at the
// first file that cannot be written (those before it stay).
bool ExportSourcesTo(const std::string& folder, const CDebugInfo& info);
// Asks for the folder first; false when it is not chosen.
bool ExportSources(platform::WindowHandle owner, const CDebugInfo& info);

// Asks the development environment to open the shared state's requested
// file at its line: the name (and a NUL) goes into the shared block for the
// time of one message to the environment's window. Nothing without a window,
// for a file outside the sources or an empty name, or when the name does not
// fit the block; an environment that does not answer in time drops the
// request with one debug line.
void OpenSourceInIDE(IIDEWnd* ide);

}  // namespace dpanalysis
