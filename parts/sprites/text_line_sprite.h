#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parts/sprites/char_sprite_property.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/text_highlight_model.h"

namespace partsengine {

class CPixelLibrary;
class CSpriteEngineWrapper;

// One segment of a text sprite: a single line feed, or text without line
// feeds drawn as one engine sprite per glyph unit (a run of horizontal bars
// is one unit) with one highlight picture behind them.
class CTextLineSprite {
public:
    CTextLineSprite(CSpriteEngineWrapper* engine, CPixelLibrary* graph);
    virtual ~CTextLineSprite() = default;
    CTextLineSprite(const CTextLineSprite&) = delete;
    CTextLineSprite& operator=(const CTextLineSprite&) = delete;

    // Rebuilds the glyphs in the new style unless style and spacing are unchanged.
    void SetStyle(const CCharSpriteProperty& style, int characterSpacing);
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    bool IsLineFeed() const { return m_text == "\n"; }
    const CCharSpriteProperty& GetStyle() const { return m_style; }

    // Sum of the glyph widths plus spacing between consecutive glyphs.
    int GetWidth(int spacing) const;
    // The larger of the font size and the tallest glyph.
    int GetLineHeight() const;
    // Places the glyphs bottom-aligned from (x, y) and rebuilds the highlight
    // picture; answers the segment's width and line height.
    void Layout(float x, float y, int spacing, int* width, int* height);
    void BuildHighlight(float x, float y, int spacing, int width, int height);
    // Shows only what lies in the window, moved to the start point.
    void ClipToWindow(const CPixelRect& window, float sx, float sy);

    void SetHighlights(std::vector<CTextHighlightModel> highlights) { m_highlights = std::move(highlights); }
    const std::vector<CTextHighlightModel>& GetHighlights() const { return m_highlights; }

    std::size_t GetGlyphCount() const { return m_glyphs.size(); }
    CLLSprite& GetGlyph(std::size_t index) const { return *m_glyphs[index]; }
    CLLSprite& GetHighlightPicture() { return m_highlight; }

    // The per-picture settings of the text sprite, into every glyph picture
    // and the highlight picture that have an engine sprite.
    void SetZ(int z);
    void SetShow(bool shown);
    void SetAlpha(int alpha);
    void SetDrawFilter(int filter);
    void SetAlphaClipper(int number);
    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);
    void SetRenderFlags(int linearFilter, bool mipmap);
    // Glyph numbers, then the highlight picture's (-1 for an empty handle).
    void GetSpriteNumbers(std::vector<int>& numbers) const;
    bool HitTest(int px, int py, bool pixelTest) const;

private:
    template <typename F>
    void ForEachPicture(F&& f);
    void FillGlyph(CLLSprite& glyph, const std::string& unit, int bars);

    std::string m_text;
    int m_characterSpacing = 0;
    CCharSpriteProperty m_style;
    std::vector<std::unique_ptr<CLLSprite>> m_glyphs;
    CSpriteEngineWrapper* m_engine;
    std::vector<CTextHighlightModel> m_highlights;
    CLLSprite m_highlight;
};

}  // namespace partsengine
