#pragma once

#include <string>

namespace partsengine {

// The text boxes' way to the desktop clipboard (Shift-JIS text).
class CClipboardWrapper {
public:
    CClipboardWrapper() = default;
    virtual ~CClipboardWrapper() = default;

    void SetText(const std::string& text);
    // Empty when the clipboard holds no text.
    std::string GetText();
};

}  // namespace partsengine
