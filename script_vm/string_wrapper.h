#pragma once

#include "foundation/text/string_wrapper.h"

namespace kolm3vm {

class CPage;

// The IString view of a string page, handed to script libraries and engines.
class CStringWrapper : public IString {
public:
    explicit CStringWrapper(CPage* page) : m_page(page) {}

    // The page's text; null when the page holds no bytes.
    const char* Get() override;
    // Replaces the text; a page too small is grown to the text and its NUL
    // (a larger block keeps its size). Null sets the empty text.
    void Set(const char* text) override;

private:
    CPage* m_page;
};

}  // namespace kolm3vm
