#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/contracts/surface_interface.h"
#include "graphics/external_font_pack.h"
#include "graphics/graph_interface.h"
#include "graphics/text_bold_buf.h"
#include "graphics/text_sprite_compose.h"
#include "graphics/text_sprite_property.h"
#include "platform/text/coverage_font.h"

namespace chipmunk {

// Makes the surface of one character: its coverage drawn four times larger
// (from a host font or the game's font pack), thickened and edged by disc
// dilation, averaged 4 x 4 into the alpha of a surface in the text colour.
class CTextSpriteCreater {
public:
    CTextSpriteCreater() = default;
    virtual ~CTextSpriteCreater();
    CTextSpriteCreater(const CTextSpriteCreater&) = delete;
    CTextSpriteCreater& operator=(const CTextSpriteCreater&) = delete;

    // Takes a reference on each; the pack is opened from the path on the
    // first request that needs it.
    void Init(ISurfaceFactory* factory, IGraph* graph, std::string fontPackPath);
    // Frees the font, the scratch buffers and the references.
    void Reset();

    // A new surface (one reference for the caller) or null.
    ISurface* Create(const CTextSpriteProperty& property, std::string_view text);

    // The pack, opened unless it already holds a file; false when it has none.
    bool OpenFontPack();
    CExternalFontPack& FontPack() { return m_fontPack; }

private:
    bool OpenHostFont(const CTextSpriteProperty& property);
    ISurface* CreatePlainHostText(const CTextSpriteProperty& property, std::string_view text, int cellWidth,
                                  int cellHeight);
    bool DrawHostText(const CTextSpriteProperty& property, std::string_view text, int cellWidth,
                      int cellHeight);
    bool DrawPackGlyph(const CTextSpriteProperty& property, std::string_view text, int margin, int& cellWidth,
                       int& cellHeight);

    ISurfaceFactory* m_factory = nullptr;
    IGraph* m_graph = nullptr;
    textsprite::CCoverageBitmap m_coverage;
    std::vector<std::uint64_t> m_coverageBits;
    CTextBoldBuf m_boldBuffer;
    CTextBoldBuf m_edgeBuffer;
    platform::text::CCoverageFont m_font;
    int m_fontKeyType = -1;
    int m_fontKeyHeight = 0;
    CExternalFontPack m_fontPack;
    std::string m_fontPackPath;
    std::vector<std::uint8_t> m_glyphBits;
};

// The advance of a character in the style: its cell (or the pack's glyph
// width) plus both margins. False when an external font gives no width; the
// host cell width is given then.
bool MeasureTextWidth(CTextSpriteCreater& creator, const CTextSpriteProperty& property, std::string_view text,
                      int& width);

}  // namespace chipmunk
