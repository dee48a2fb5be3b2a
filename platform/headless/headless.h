#pragma once

#include <string>
#include <string_view>

// Whether boxes and dialogs can be shown to a person, and the one-line form
// they take when they cannot.
namespace platform::dialog {

// VELTORUN_HEADLESS=1 in the environment.
bool HeadlessRequested();

// `prefix` followed by the Shift-JIS `text` in UTF-8, each line feed written
// as the two characters \n, so that one notice is one line of a log.
std::string HeadlessLine(std::string_view prefix, std::string_view sjisText);

// Writes HeadlessLine(prefix, text) and a line feed to standard error in one call.
void WriteHeadlessLine(std::string_view prefix, std::string_view sjisText);

// The same for a text already in UTF-8 (a host path, a message of the host).
void WriteHeadlessUtf8Line(std::string_view prefix, std::string_view utf8Text);

}  // namespace platform::dialog
