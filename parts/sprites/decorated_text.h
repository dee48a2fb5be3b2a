#pragma once

#include <string>

#include "parts/sprites/text_decoration.h"

namespace partsengine {

// One appended piece of a text sprite with the decoration it came with.
class CDecoratedText {
public:
    CDecoratedText(const CTextDecoration& decoration, std::string text)
        : m_decoration(decoration), m_text(std::move(text)) {}
    virtual ~CDecoratedText() = default;

    CTextDecoration m_decoration;
    std::string m_text;
};

}  // namespace partsengine
