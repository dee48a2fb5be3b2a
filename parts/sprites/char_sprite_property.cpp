/*
 * Holds a font, a size, two colours and two weights as one value that can be measured, handed to
 * the sprite engine and kept in save images. Both the constructor and Load pass the colours
 * through MakeClampedColor, so a loaded style obeys the same limits as a constructed one.
 * ApplyToSpriteEngine overwrites the text style kept in the engine itself, so it has to run before
 * the text that should use it. Save and Load depend on the same field order, blue before red.
 */
#include "parts/sprites/char_sprite_property.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/text_sprite_property.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace partsengine {

namespace {

std::uint32_t PackColor(const CColor& c) {
    return chipmunk::CTextSpriteProperty::PackColor(c.r, c.g, c.b);
}

// Stores the float's bit pattern in an integer field; a numeric conversion would lose the fraction
// of a weight such as 1.5.
void WriteFloat(fileimage::CFileImageMaker& writer, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writer.WriteInt(bits);
}

void WriteBGR(fileimage::CFileImageMaker& writer, const CColor& c) {
    writer.WriteInt(c.b);
    writer.WriteInt(c.g);
    writer.WriteInt(c.r);
}

// A margin of the cell: ceil of the weight as an int, capped at the size.
// Weights come from scripts and saved images: one beyond the int range is
// taken at the range's end, and NaN as no margin.
std::int64_t Margin(float weight, int size) {
    const double ceiling = std::ceil(static_cast<double>(weight));
    // NaN has to be caught before the clamp, which would let it through to an integer cast with no
    // defined result.
    if (std::isnan(ceiling))
        return std::min(0, size);
    const double capped = std::clamp(ceiling, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    return std::min<std::int64_t>(static_cast<std::int64_t>(capped), size);
}

}  // namespace

CCharSpriteProperty::CCharSpriteProperty(int fontType, int fontSize, int r, int g, int b, float boldWeight,
                                         float edgeWidth, int edgeR, int edgeG, int edgeB)
    : m_fontType(fontType), m_fontSize(fontSize), m_boldWeight(boldWeight), m_edgeWidth(edgeWidth) {
    MakeClampedColor(r, g, b, m_color);
    MakeClampedColor(edgeR, edgeG, edgeB, m_edgeColor);
}

bool CCharSpriteProperty::Equals(const CCharSpriteProperty& other) const {
    return m_fontType == other.m_fontType && m_fontSize == other.m_fontSize && m_color == other.m_color &&
           m_boldWeight == other.m_boldWeight && m_edgeWidth == other.m_edgeWidth &&
           m_edgeColor == other.m_edgeColor;
}

int CCharSpriteProperty::GetCellSize() const {
    // The step to an even size is done in 64 bits so that the largest int does not wrap. Size 15
    // with bold 1.2 and edge 0 gives 16 + 2 * 2 = 20.
    const std::int64_t even = m_fontSize % 2 != 0 ? std::int64_t{m_fontSize} + 1 : m_fontSize;
    const std::int64_t margin = std::max(Margin(m_boldWeight, m_fontSize), Margin(m_edgeWidth, m_fontSize));
    // Sizes from scripts: the sum is capped rather than wrapped.
    return static_cast<int>(std::clamp<std::int64_t>(even + 2 * margin, INT32_MIN, INT32_MAX));
}

void CCharSpriteProperty::ToTextSpriteProperty(chipmunk::CTextSpriteProperty& out) const {
    out.m_fontType = m_fontType;
    out.m_size = m_fontSize;
    out.m_textColor = PackColor(m_color);
    out.m_boldWidth = m_boldWeight;
    out.m_edgeWidth = m_edgeWidth;
    out.m_edgeColor = PackColor(m_edgeColor);
}

bool CCharSpriteProperty::ApplyToSpriteEngine() const {
    chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
    if (!engine) {
        return false;
    }
    ToTextSpriteProperty(engine->m_textProperty);
    return true;
}

void CCharSpriteProperty::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_fontType);
    writer.WriteInt(m_fontSize);
    WriteBGR(writer, m_color);
    WriteFloat(writer, m_boldWeight);
    WriteFloat(writer, m_edgeWidth);
    WriteBGR(writer, m_edgeColor);
}

bool CCharSpriteProperty::Load(fileimage::CFileImageAnalyser& reader) {
    std::int32_t type = 0, size = 0, b = 0, g = 0, r = 0, eb = 0, eg = 0, er = 0;
    float bold = 0.0f, edge = 0.0f;
    // The cursor is remembered and the values go to locals first, so a short read leaves both the
    // reader and the style as they were.
    const std::uint8_t* start = reader.GetCursor();
    if (!reader.ReadInt(type) || !reader.ReadInt(size) || !reader.ReadInt(b) || !reader.ReadInt(g) ||
        !reader.ReadInt(r) || !reader.ReadFloat(bold) || !reader.ReadFloat(edge) || !reader.ReadInt(eb) ||
        !reader.ReadInt(eg) || !reader.ReadInt(er)) {
        reader.SetCursor(start);
        return false;
    }
    *this = CCharSpriteProperty(type, size, r, g, b, bold, edge, er, eg, eb);
    return true;
}

}  // namespace partsengine
