#pragma once

#include <string>
#include <string_view>

// Whether boxes and dialogs can be shown to a person, and the one-line form
// they take when they cannot.
namespace platform::dialog {

// VELTORUN_HEADLESS=1 in the environment.
bool HeadlessRequested();

// Loads the desktop module and opens SDL's video subsystem on first use, and
// keeps both for the rest of the process (on X11 the clipboard's contents
// live with it). True when it drives a screen a person can see: false when
// headless was requested (then nothing is loaded), when the desktop module
// cannot be loaded, when no display can be opened, or when the driver is
// "offscreen" or "dummy". Call on the window thread.
bool OpenDisplay();

// `prefix` followed by the Shift-JIS `text` in UTF-8, each line feed written
// as the two characters \n, so that one notice is one line of a log.
std::string HeadlessLine(std::string_view prefix, std::string_view sjisText);

// Writes HeadlessLine(prefix, text) and a line feed to standard error in one call.
void WriteHeadlessLine(std::string_view prefix, std::string_view sjisText);

}  // namespace platform::dialog
