/*
 * Passes text to the desktop clipboard through the clipboard library, and reads it back through a
 * temporary Win32 clipboard object.
 */
#include "parts/part_tree/clipboard_wrapper.h"

#include "foundation/system/clipboard.h"
#include "foundation/text/string_wrapper.h"
#include "system_libraries/clipboard_library.h"

namespace partsengine {

void CClipboardWrapper::SetText(const std::string& text) {
    common::CStringWrapper wrapped(text);
    clipboard::SetText(&wrapped);
}

std::string CClipboardWrapper::GetText() {
    return win32only::CClipboard().GetText();
}

}  // namespace partsengine
