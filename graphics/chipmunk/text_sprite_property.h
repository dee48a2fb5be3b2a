#pragma once

#include <cstdint>

namespace chipmunk {

// The text style the engine's text operations use; written field by field by
// the script library and the parts engine before they ask for text.
class CTextSpriteProperty {
public:
    CTextSpriteProperty() = default;
    virtual ~CTextSpriteProperty() = default;
    CTextSpriteProperty(const CTextSpriteProperty&) = default;
    CTextSpriteProperty& operator=(const CTextSpriteProperty&) = default;

    int m_fontType = 0;
    int m_size = 16;
    std::uint32_t m_textColour = 0xFFFFFFFFu;
    float m_boldWidth = 0.0f;
    float m_edgeWidth = 0.0f;
    std::uint32_t m_edgeColour = 0xFF000000u;
};

}  // namespace chipmunk
