#pragma once

#include <string>
#include <string_view>

// The desktop clipboard, for plain text. Texts are Shift-JIS here and UTF-8 on
// the desktop. Without a screen (see IDesktop::OpenDisplay in
// platform/host/desktop_interface.h) the clipboard is a value inside this
// process, so that a copy can still be read back.
// Call on the window thread.
namespace platform::system {

// False when the desktop refuses the text.
bool SetClipboardText(std::string_view sjisText);
// The clipboard's text; empty when it holds none.
std::string GetClipboardText();

}  // namespace platform::system
