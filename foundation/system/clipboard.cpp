#include "foundation/system/clipboard.h"

#include "platform/system/clipboard.h"

namespace win32only {

bool CClipboard::SetText(std::string_view text) {
    // The desktop takes text up to its first 0 byte.
    return platform::system::SetClipboardText(text.substr(0, text.find('\0')));
}

std::string CClipboard::GetText() {
    return platform::system::GetClipboardText();
}

}  // namespace win32only
