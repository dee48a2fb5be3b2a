#pragma once

#include <string>
#include <string_view>

namespace win32only {

// Plain text on the desktop clipboard (see platform/system/clipboard.h).
class CClipboard {
public:
    // Replaces the clipboard's contents with the Shift-JIS text; false when
    // the clipboard refuses it.
    bool SetText(std::string_view text);
    // The clipboard's plain text (Shift-JIS); empty when it holds none.
    std::string GetText();
};

}  // namespace win32only
