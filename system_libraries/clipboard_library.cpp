#include "system_libraries/clipboard_library.h"

#include <memory>

#include "foundation/system/clipboard.h"
#include "foundation/text/string_wrapper.h"

namespace clipboard {

namespace {

std::unique_ptr<win32only::CClipboard>& Clipboard() {
    static std::unique_ptr<win32only::CClipboard> clipboard;
    return clipboard;
}

// The clipboard holds no state of its own, so a caller before the component
// creation still reaches the desktop's clipboard.
win32only::CClipboard& Current() {
    static win32only::CClipboard fallback;
    return Clipboard() ? *Clipboard() : fallback;
}

}  // namespace

bool Create() {
    Clipboard() = std::make_unique<win32only::CClipboard>();
    return true;
}

void Destroy() {
    Clipboard().reset();
}

void SetText(IString* text) {
    if (!text || !text->Get())
        return;
    Current().SetText(text->Get());
}

std::string GetText() {
    return Current().GetText();
}

}  // namespace clipboard
