#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace chipmunk {

// The sprite engine's text style. Colours are stored as 0xFF000000 | b << 16 |
// g << 8 | r (bytes red, green, blue, 0xFF in memory).
class CTextSpriteProperty {
public:
    virtual ~CTextSpriteProperty() = default;

    // 0 gothic, 1 mincho, other values below 256 gothic; 256 and above font
    // (type - 256) of the game's font pack.
    int m_fontType = 0;
    int m_size = 16;  // character height in pixels
    std::uint32_t m_textColor = 0xFFFFFFFF;
    float m_boldWidth = 0.0f;
    float m_edgeWidth = 0.0f;
    std::uint32_t m_edgeColor = 0xFF000000;

    static std::uint32_t PackColor(int r, int g, int b) {
        return 0xFF000000u | static_cast<std::uint32_t>(b & 0xFF) << 16 |
               static_cast<std::uint32_t>(g & 0xFF) << 8 | static_cast<std::uint32_t>(r & 0xFF);
    }
    static int Red(std::uint32_t c) { return c & 0xFF; }
    static int Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
    static int Blue(std::uint32_t c) { return (c >> 16) & 0xFF; }
};

// The cache key: a style and its text, ordered field by field (colours byte
// by byte in memory order, floats by a total order so that a stray NaN from a
// script cannot break the map).
class CTextSpriteCacheProperty {
public:
    CTextSpriteCacheProperty() = default;
    CTextSpriteCacheProperty(const CTextSpriteProperty& property, std::string text)
        : m_property(property), m_text(std::move(text)) {}
    virtual ~CTextSpriteCacheProperty() = default;

    bool operator<(const CTextSpriteCacheProperty& other) const { return Compare(other) < 0; }

    CTextSpriteProperty m_property;
    std::string m_text;

private:
    static std::uint32_t MemoryOrder(std::uint32_t c) {
        // Red byte first, as the bytes lie in memory.
        return (c & 0xFF) << 24 | (c & 0xFF00) << 8 | (c >> 8 & 0xFF00) | c >> 24;
    }
    int Compare(const CTextSpriteCacheProperty& other) const {
        const CTextSpriteProperty& a = m_property;
        const CTextSpriteProperty& b = other.m_property;
        if (a.m_fontType != b.m_fontType)
            return a.m_fontType < b.m_fontType ? -1 : 1;
        if (a.m_size != b.m_size)
            return a.m_size < b.m_size ? -1 : 1;
        if (MemoryOrder(a.m_textColor) != MemoryOrder(b.m_textColor))
            return MemoryOrder(a.m_textColor) < MemoryOrder(b.m_textColor) ? -1 : 1;
        if (auto o = std::strong_order(a.m_boldWidth, b.m_boldWidth); o != 0)
            return o < 0 ? -1 : 1;
        if (auto o = std::strong_order(a.m_edgeWidth, b.m_edgeWidth); o != 0)
            return o < 0 ? -1 : 1;
        if (MemoryOrder(a.m_edgeColor) != MemoryOrder(b.m_edgeColor))
            return MemoryOrder(a.m_edgeColor) < MemoryOrder(b.m_edgeColor) ? -1 : 1;
        return m_text.compare(other.m_text) < 0 ? -1 : m_text == other.m_text ? 0 : 1;
    }
};

}  // namespace chipmunk
