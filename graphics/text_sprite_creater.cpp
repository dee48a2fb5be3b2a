/*
 * Turns one character and a style into a surface whose alpha is the average of a drawing four
 * times larger. Create checks the sizes, then takes one of three paths: plain host text goes
 * through m_coverageBits straight to the output, while styled host text and pack glyphs are drawn
 * into m_coverage, thickened through the two dilation buffers and merged by Compose. The buffers,
 * the open host font and the pack persist between calls, so one creator serves one call at a time.
 * Init has to supply the factory and graph before Create can succeed. MeasureTextWidth repeats the
 * cell and margin arithmetic without drawing.
 */
#include "graphics/text_sprite_creater.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"

namespace chipmunk {
namespace {

// Types from here up select a pack font by their offset, so 258 is pack font 2; lower ones use a
// host face.
constexpr int kFirstPackFont = 256;

std::string FaceName(int fontType) {
    return fontType == 1 ? common::SJ("ＭＳ 明朝") : common::SJ("ＭＳ ゴシック");
}

}  // namespace

CTextSpriteCreater::~CTextSpriteCreater() {
    Reset();
}

void CTextSpriteCreater::Init(ISurfaceFactory* factory, IGraph* graph, std::string fontPackPath) {
    textsprite::HoldServices(m_factory, m_graph, factory, graph);
    m_fontPackPath = std::move(fontPackPath);
}

// The host font's key is cleared with the font. The pack and its path stay, but Create returns
// null until Init supplies services again.
void CTextSpriteCreater::Reset() {
    m_font.Close();
    m_fontKeyType = -1;
    m_fontKeyHeight = 0;
    m_boldBuffer.Reset();
    m_edgeBuffer.Reset();
    m_coverage.Reset();
    m_coverageBits.clear();
    m_coverageBits.shrink_to_fit();
    textsprite::HoldServices(m_factory, m_graph, nullptr, nullptr);
}

bool CTextSpriteCreater::OpenFontPack() {
    // A pack that failed after its file opened is not tried again.
    return m_fontPack.IsOpen() || m_fontPack.Open(m_fontPackPath);
}

bool CTextSpriteCreater::OpenHostFont(const CTextSpriteProperty& property) {
    const int height = textsprite::kScale * property.m_size;
    if (!m_font.IsOpen() || m_fontKeyType != property.m_fontType || m_fontKeyHeight != height) {
        // The key is dropped before the open, so a failed attempt can't pass for a match on the
        // next call. Size 24 asks for a height of 96.
        m_fontKeyType = -1;
        m_fontKeyHeight = 0;
        if (!m_font.Open(FaceName(property.m_fontType), height))
            return false;
        m_fontKeyType = property.m_fontType;
        m_fontKeyHeight = height;
    }
    return true;
}

bool CTextSpriteCreater::DrawHostText(const CTextSpriteProperty& property, std::string_view text,
                                      int cellWidth, int cellHeight) {
    if (!m_coverage.Size(textsprite::kScale * cellWidth, textsprite::kScale * cellHeight))
        return false;
    if (!OpenHostFont(property))
        return false;
    // An empty text has a 0 x 0 cell: nothing is drawn, yet the call succeeds.
    if (m_coverage.UsedWidth() > 0 && m_coverage.UsedHeight() > 0)
        m_font.TextOutCoverage(m_coverage.Samples().Row(0), m_coverage.Samples().GetPitch(),
                               m_coverage.UsedWidth(), m_coverage.UsedHeight(), text);
    return true;
}

// Expands a one-bit pack glyph into 0 or 255 samples. The cell takes its width from the glyph, and
// both outputs are written only on success.
bool CTextSpriteCreater::DrawPackGlyph(const CTextSpriteProperty& property, std::string_view text, int margin,
                                       int& cellWidth, int& cellHeight) {
    if (!OpenFontPack())
        return false;
    const int code = textsprite::CharacterCode(text);
    if (code == 0)
        return false;
    const std::uint32_t key =
        static_cast<std::uint32_t>(textsprite::kScale) * static_cast<std::uint32_t>(property.m_size);
    int glyphWidth = 0;
    if (!m_fontPack.ReadGlyph(property.m_fontType - kFirstPackFont, key, code, glyphWidth, m_glyphBits))
        return false;
    // Rounds up to whole pixels: 45 samples give 12 pixels, and the three spare columns keep the 0
    // that Size put there.
    const int cw = (glyphWidth + 3) / 4;
    const int ch = property.m_size;
    const std::int64_t stride = CExternalFontPack::GlyphStride(glyphWidth);
    // The loop below reads exactly key rows of stride bytes, so the data must have that length.
    // The size rule is tested again because Create tested it with the property's size, not with
    // the width the pack reports.
    if (static_cast<std::int64_t>(m_glyphBits.size()) != std::int64_t{key} * stride ||
        !textsprite::FitsSizeRule(cw, ch, margin) ||
        !m_coverage.Size(textsprite::kScale * cw, static_cast<int>(key)))
        return false;
    CSurface8bpp& samples = m_coverage.Samples();
    for (std::uint32_t r = 0; r < key; ++r) {
        // The pack stores rows bottom-up.
        const std::uint8_t* bits = m_glyphBits.data() + r * stride;
        std::uint8_t* row = samples.Row(static_cast<int>(key - 1 - r));
        // The leftmost column is the top bit: j = 10 reads bit 5 of byte 1.
        for (int j = 0; j < glyphWidth; ++j)
            row[j] = (bits[j >> 3] >> (7 - (j & 7))) & 1 ? 255 : 0;
    }
    cellWidth = cw;
    cellHeight = ch;
    return true;
}

ISurface* CTextSpriteCreater::Create(const CTextSpriteProperty& property, std::string_view text) {
    if (!m_factory || !m_graph || property.m_size <= 0)
        return nullptr;
    const textsprite::Margins m = textsprite::ComputeMargins(property);
    // A size from a script is checked before any buffer is sized: the host
    // cell is never wider than the size.
    if (!textsprite::FitsSizeRule(property.m_size, property.m_size, m.margin))
        return nullptr;
    int cw = textsprite::CellWidth(text, property.m_size);
    int ch = textsprite::CellHeight(text, property.m_size);
    if (property.m_fontType < kFirstPackFont && m.bold < 1 && m.edge < 1)
        return CreatePlainHostText(property, text, cw, ch);
    if (property.m_fontType < kFirstPackFont) {
        if (!DrawHostText(property, text, cw, ch))
            return nullptr;
    } else if (!DrawPackGlyph(property, text, m.margin, cw, ch)) {
        // A blank cell of the host size.
        cw = textsprite::CellWidth(text, property.m_size);
        ch = textsprite::CellHeight(text, property.m_size);
        if (!m_coverage.Size(textsprite::kScale * cw, textsprite::kScale * ch))
            return nullptr;
    }
    // Bold and edge both grow from the same untouched coverage, so neither depends on the other's
    // result. The minimum keeps the radius within what Setup was given: at size 16 a width of 40
    // is cut to 16.
    if (m.bold >= 1) {
        if (!m_boldBuffer.Setup(cw, ch, m.bold))
            return nullptr;
        m_boldBuffer.Dilate(m_coverage.Samples(), m_coverage.UsedWidth(), m_coverage.UsedHeight(),
                            std::min(property.m_boldWidth, static_cast<float>(m.bold)));
    }
    if (m.edge >= 1) {
        if (!m_edgeBuffer.Setup(cw, ch, m.edge))
            return nullptr;
        m_edgeBuffer.Dilate(m_coverage.Samples(), m_coverage.UsedWidth(), m_coverage.UsedHeight(),
                            std::min(property.m_edgeWidth, static_cast<float>(m.edge)));
    }
    // The margin is added on both sides: a 24 pixel cell with margin 3 makes a surface 30 wide.
    ISurface* out = m_factory->CreateColourAlpha(cw + 2 * m.margin, ch + 2 * m.margin, 32);
    if (!out)
        return nullptr;
    if (!textsprite::Compose(m_graph, m_factory, out, property, m.bold, m.edge, m.margin, m_boldBuffer,
                             m_edgeBuffer, m_coverage)) {
        out->Release();
        return nullptr;
    }
    return out;
}

ISurface* CTextSpriteCreater::CreatePlainHostText(const CTextSpriteProperty& property, std::string_view text,
                                                  int cellWidth, int cellHeight) {
    // Neither bold nor edge: the coverage goes from the font to the average as
    // bits, which is what the samples would hold (0 or 255), without the
    // bytes between.
    const int width = textsprite::kScale * cellWidth;
    const int height = textsprite::kScale * cellHeight;
    // Rows of whole 64-bit words, which the averaging reads at once, with a
    // word on either side for the font's bits outside the cell.
    const int words = (width + 63) / 64 + 2;
    const int pitch = 8 * words;
    m_coverageBits.assign(static_cast<std::size_t>(words) * static_cast<std::size_t>(std::max(height, 0)), 0);
    if (!OpenHostFont(property))
        return nullptr;
    // Column 0 starts after the left spare word; stepping by pitch keeps that offset in every row.
    std::uint8_t* bits = m_coverageBits.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(m_coverageBits.data()) + 8;
    if (width > 0 && height > 0)
        m_font.TextOutCoverageBits(bits, pitch, width, height, text);
    ISurface* out = m_factory->CreateColourAlpha(cellWidth, cellHeight, 32);
    if (!out)
        return nullptr;
    const std::uint32_t colour = property.m_textColor;
    // Colour goes in before the averaging, which supplies the alpha; filling afterwards would
    // disturb it.
    m_graph->FillRect(out, 0, 0, out->GetWidth(), out->GetHeight(), CTextSpriteProperty::Red(colour),
                      CTextSpriteProperty::Green(colour), CTextSpriteProperty::Blue(colour), 0);
    textsprite::DownsampleBits(bits, pitch, width, height, out);
    return out;
}

// A 24 pixel cell with margin 2 measures 28. The width is set even when the result is false.
bool MeasureTextWidth(CTextSpriteCreater& creator, const CTextSpriteProperty& property, std::string_view text,
                      int& width) {
    const textsprite::Margins m = textsprite::ComputeMargins(property);
    const std::int64_t edges = 2 * std::int64_t{m.margin};
    const std::int64_t cell = textsprite::CellWidth(text, property.m_size);
    // Sizes come from scripts: the sum is capped rather than wrapped.
    auto answer = [&width](std::int64_t value) {
        width = static_cast<int>(std::min<std::int64_t>(value, 0x7FFFFFFF));
    };
    if (property.m_fontType < kFirstPackFont) {
        answer(cell + edges);
        return true;
    }
    int glyphWidth = 0;
    const std::uint32_t key =
        static_cast<std::uint32_t>(textsprite::kScale) * static_cast<std::uint32_t>(property.m_size);
    // Uses the same key and rounding as DrawPackGlyph, so the measured advance matches the drawn
    // cell. This may be the call that opens the pack.
    if (creator.OpenFontPack() &&
        creator.FontPack().GetGlyphWidth(property.m_fontType - kFirstPackFont, key,
                                         textsprite::CharacterCode(text), glyphWidth)) {
        answer((glyphWidth + 3) / 4 + edges);
        return true;
    }
    answer(cell + edges);
    return false;
}

}  // namespace chipmunk
