#pragma once

#include <string>
#include <string_view>

#include "platform/handles.h"

// The program-wide message boxes. Each formats printf-style into a buffer of
// 16384 bytes (a longer text is cut to 16383 bytes, never inside a
// double-byte character) and shows the Shift-JIS text in a modal box with the
// process-wide owner and caption. Headless, a box writes its "[box] " line and
// takes its default answer (see platform/dialog/message_box.h).
namespace usernotice {

// OK box, top-most and in the foreground. Returns false in every case, so
// that a failing function can end with `return usernotice::ErrorBox(...)`.
bool ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// OK/Cancel box, top-most and in the foreground: 1 (OK) or 2 (Cancel).
// Headless default: 1, the box's default button.
int OkCancelBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Yes/No question box: 6 (Yes) or 7 (No). Headless default: 6.
int YesNoBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Plain OK box: 1.
int InfoBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The caption of every box (Shift-JIS): empty until the main system sets the
// game name. The owner of every box: none until the main window exists.
// Any thread.
void SetCaption(std::string_view caption);
std::string GetCaption();
void SetOwner(platform::WindowHandle owner);
platform::WindowHandle GetOwner();

}  // namespace usernotice
