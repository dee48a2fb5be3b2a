/*
 * Draws one segment of text as a row of engine sprites, one per glyph unit, with one more picture
 * for the coloured ranges behind them. SetStyle and SetText cut the text into units and redraw the
 * glyph handles; Layout then positions each glyph and rebuilds the highlight picture for the
 * measured size. ClipToWindow starts from the positions Layout wrote and moves the pictures, so it
 * needs a fresh Layout before each run. SetZ and the setters after it write into the pictures that
 * exist at that moment and have to be repeated for pictures made later.
 */
#include "parts/sprites/text_line_sprite.h"

#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/sjis_text.h"
#include "parts/drawing/sprite_engine_wrapper.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace partsengine {

namespace {

// Two bytes that form one character, so it is compared with whole characters from
// SplitSjisCharacters and not byte by byte.
const char kBar[] = "\x81\x5C";

// A handle without an engine sprite counts as 0 wide, so a glyph that could not be drawn still
// takes part in the sums, with the spacing alone.
int WidthOf(const CLLSprite& sprite) {
    return sprite.GetSprite() ? sprite.GetSprite()->m_width : 0;
}

int HeightOf(const CLLSprite& sprite) {
    return sprite.GetSprite() ? sprite.GetSprite()->m_height : 0;
}

// Does nothing for an empty handle, so callers need not test for a sprite first.
void PlaceAt(CLLSprite& sprite, float x, float y) {
    if (chipmunk::CSprite* s = sprite.GetSprite()) {
        s->m_quadFlag = 0;
        s->m_x = x;
        s->m_y = y;
    }
}

// A glyph unit: one character, or a run of bars (bars > 0).
struct CUnit {
    std::string text;
    // 0 marks an ordinary character; FillGlyph chooses between a drawn rectangle and text by this
    // count.
    int bars = 0;
};

// Neighbouring bars join into one unit: a, bar, bar, b gives three units with bar counts 0, 2 and
// 0. Highlight ranges and glyph counts go by these units, not by characters.
std::vector<CUnit> SplitUnits(const std::string& text) {
    std::vector<CUnit> units;
    for (std::string_view c : SplitSjisCharacters(text)) {
        // A line feed makes no glyph and does not end a bar run either, since the last unit stays
        // as it was.
        if (c == "\n") {
            continue;
        }
        if (c == kBar) {
            if (!units.empty() && units.back().bars > 0) {
                ++units.back().bars;
                units.back().text += c;
                continue;
            }
            units.push_back({std::string(c), 1});
            continue;
        }
        units.push_back({std::string(c), 0});
    }
    return units;
}

}  // namespace

CTextLineSprite::CTextLineSprite(CSpriteEngineWrapper* engine, CPixelLibrary* graph)
    : m_engine(engine), m_highlight(engine, nullptr, graph) {}

void CTextLineSprite::SetStyle(const CCharSpriteProperty& style, int characterSpacing) {
    if (style.Equals(m_style) && characterSpacing == m_characterSpacing) {
        return;
    }
    // The text is moved out first, because SetText returns early when the new text equals m_text.
    // Style and spacing must be stored before the call, as FillGlyph reads both.
    std::string text;
    text.swap(m_text);
    m_style = style;
    m_characterSpacing = characterSpacing;
    SetText(text);
}

void CTextLineSprite::SetText(const std::string& text) {
    if (text == m_text) {
        return;
    }
    // A lone line feed holds no glyphs, yet it keeps its style, from which GetLineHeight takes a
    // height.
    if (text == "\n") {
        m_glyphs.clear();
        m_text = text;
        return;
    }
    const std::vector<CUnit> units = SplitUnits(text);
    // Handles are reused: extra ones are dropped, lacking ones are added, and then every unit is
    // drawn again. Going from 5 units to 3 destroys two handles and refills the other three.
    if (m_glyphs.size() > units.size()) {
        m_glyphs.resize(units.size());
    }
    while (m_glyphs.size() < units.size()) {
        m_glyphs.push_back(std::make_unique<CLLSprite>(m_engine, nullptr, nullptr));
    }
    for (std::size_t j = 0; j < units.size(); ++j) {
        FillGlyph(*m_glyphs[j], units[j].text, units[j].bars);
    }
    m_text = text;
}

// Draws a bar run as a single rectangle, so that no gaps show between the bars, and anything else
// as text. The style goes to the engine first, because the bar is measured and the text drawn
// through the engine afterwards.
void CTextLineSprite::FillGlyph(CLLSprite& glyph, const std::string& unit, int bars) {
    m_style.ApplyToSpriteEngine();
    bool filled = false;
    if (bars > 0) {
        // The run is as wide as its bars plus the spacing between them: 3 bars of 24 pixels with
        // spacing 2 give 3 * 24 + 2 * 2 = 76. Without an engine w1 is 0.
        const int w1 = m_engine ? m_engine->GetTextWidth(kBar) : 0;
        // 64 bits: a long bar run with a large spacing must not wrap.
        const long long width = static_cast<long long>(bars) * w1 + (bars - 1LL) * m_characterSpacing;
        filled = width > 0 && width <= 0x7FFFFFFF &&
                 glyph.CreateDashRect(static_cast<int>(width), m_style.GetCellSize());
    } else {
        filled = glyph.SetText(unit);
    }
    // A reused handle may still hold the picture of its former unit, so a failed drawing has to
    // empty it.
    if (!filled) {
        glyph.ReleaseSprite();
    }
}

int CTextLineSprite::GetWidth(int spacing) const {
    // Besides answering 0 for a line feed, this keeps the unsigned size() - 1 below from wrapping.
    if (m_glyphs.empty()) {
        return 0;
    }
    // 64 bits: a spacing from a script or an image may be near the ends of
    // the int range; the sum is capped rather than wrapped.
    long long width = 0;
    for (const auto& glyph : m_glyphs) {
        width += WidthOf(*glyph);
    }
    width += static_cast<long long>(spacing) * static_cast<long long>(m_glyphs.size() - 1);
    return static_cast<int>(std::clamp<long long>(width, INT_MIN, INT_MAX));
}

int CTextLineSprite::GetLineHeight() const {
    // Starting at the font size gives a segment without glyphs a height too; UpdateTransform
    // relies on that for line feeds.
    int height = m_style.m_fontSize;
    for (const auto& glyph : m_glyphs) {
        height = std::max(height, HeightOf(*glyph));
    }
    return height;
}

void CTextLineSprite::Layout(float x, float y, int spacing, int* width, int* height) {
    const int lineHeight = GetLineHeight();
    float cx = x;
    for (const auto& glyph : m_glyphs) {
        PlaceAt(*glyph, cx, y + static_cast<float>(lineHeight - HeightOf(*glyph)));
        cx += static_cast<float>(static_cast<long long>(WidthOf(*glyph)) + spacing);
    }
    const int segmentWidth = GetWidth(spacing);
    // The highlight picture needs the final width and height, so it comes after the measuring.
    BuildHighlight(x, y, spacing, segmentWidth, lineHeight);
    *width = segmentWidth;
    *height = lineHeight;
}

void CTextLineSprite::BuildHighlight(float x, float y, int spacing, int width, int height) {
    if (m_highlights.empty()) {
        m_highlight.ReleaseSprite();
        return;
    }
    // A picture of the right size is wiped to full transparency and kept; only a change of size
    // makes a new one.
    const chipmunk::CSprite* picture = m_highlight.GetSprite();
    if (picture && picture->m_width == width && picture->m_height == height) {
        m_highlight.FillWithAlpha(0, 0, width, height, 255, 255, 255, 0);
    } else if (!m_highlight.CreateColorRect(width, height, 255, 255, 255, 0)) {
        // An empty segment has no picture to highlight.
        m_highlight.ReleaseSprite();
        return;
    }
    PlaceAt(m_highlight, x, y);
    for (const CTextHighlightModel& range : m_highlights) {
        // 64 bits, as the width: the spacing may be near the ends of the int range.
        long long left = 0;
        long long right = 0;
        // Finds the pixel span of glyphs m_start to m_end. With four glyphs 10 wide, spacing 2 and
        // range 1 to 2, left is 12 and right is 36, so 24 pixels are filled.
        for (std::size_t k = 0; k < m_glyphs.size(); ++k) {
            const long long advance = static_cast<long long>(WidthOf(*m_glyphs[k])) + spacing;
            if (static_cast<int>(k) < range.m_start) {
                left += advance;
            }
            right += advance;
            if (static_cast<int>(k) >= range.m_end) {
                break;
            }
        }
        const auto cap = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
        // An advance includes the spacing after its glyph, so for a range that reaches the last
        // glyph right passes the segment's end; the minimum with width cuts that off.
        m_highlight.FillWithAlpha(cap(left), 0, cap(std::min<long long>(width, right) - left), height, range.m_r,
                                  range.m_g, range.m_b, 255);
    }
}

void CTextLineSprite::ClipToWindow(const CPixelRect& window, float sx, float sy) {
    const float left = static_cast<float>(window.m_x);
    const float top = static_cast<float>(window.m_y);
    const float right = left + static_cast<float>(window.m_width);
    const float bottom = top + static_cast<float>(window.m_height);
    ForEachPicture([&](CLLSprite& picture) {
        chipmunk::CSprite* s = picture.GetSprite();
        const float gx = s->m_x;
        const float gy = s->m_y;
        const float gw = static_cast<float>(s->m_width);
        const float gh = static_cast<float>(s->m_height);
        picture.SetClipRect(CPixelRect());
        // Pictures that merely touch the window's edge count as outside.
        if (gx < right && gy < bottom && gx + gw > left && gy + gh > top) {
            const bool inside = gx > left && gy > top && gx + gw < right && gy + gh < bottom;
            if (!inside) {
                // Visible width of a picture cut by one side. For a window from 100 to 150, a
                // glyph 24 wide at 90 keeps min(14, 60) = 14 pixels, and one at 140 keeps min(64,
                // 10) = 10. One that covers both sides gets the window's width.
                float a = std::min(gx + gw - left, right - gx);
                if (gx < left && gx + gw > right) {
                    a = static_cast<float>(window.m_width);
                }
                float c = std::min(gy + gh - top, bottom - gy);
                if (gy > top && gy + gh < bottom) {
                    c = static_cast<float>(window.m_height);
                }
                picture.SetClipRect(CPixelRect(std::max(static_cast<int>(left - gx), 0),
                                          std::max(static_cast<int>(top - gy), 0), static_cast<int>(a),
                                          static_cast<int>(c)));
            }
            // Shifts the window's corner onto the start point. With left 100 and sx 80, a glyph at
            // 140 goes to 120, and one cut at the left edge starts at 80.
            PlaceAt(picture, gx < left ? sx : gx - (left - sx), gy < top ? sy : gy - (top - sy));
        } else {
            // A 1 x 1 clip beyond the picture hides it without moving it.
            picture.SetClipRect(CPixelRect(static_cast<int>(std::ceil(gx + gw)) + 1,
                                      static_cast<int>(std::ceil(gy + gh)) + 1, 1, 1));
        }
    });
}

// Calls f only for handles with an engine sprite, which is why the functions passed in use
// GetSprite() unchecked. Glyphs come first, the highlight picture last.
template <typename F>
void CTextLineSprite::ForEachPicture(F&& f) {
    for (const auto& glyph : m_glyphs) {
        if (glyph->GetSprite()) {
            f(*glyph);
        }
    }
    if (m_highlight.GetSprite()) {
        f(m_highlight);
    }
}

// With a highlight picture the segment takes two depths, z for the picture and z + 1 for the
// glyphs, so it must be set again when that picture appears or goes.
void CTextLineSprite::SetZ(int z) {
    const bool highlighted = m_highlight.GetSprite() != nullptr;
    for (const auto& glyph : m_glyphs) {
        if (chipmunk::CSprite* s = glyph->GetSprite()) {
            s->m_depth = highlighted ? z + 1 : z;
        }
    }
    if (highlighted) {
        m_highlight.GetSprite()->m_depth = z;
    }
}

void CTextLineSprite::SetShow(bool shown) {
    ForEachPicture([&](CLLSprite& p) { p.GetSprite()->m_shown = shown; });
}

void CTextLineSprite::SetAlpha(int alpha) {
    ForEachPicture([&](CLLSprite& p) { p.GetSprite()->m_alpha = alpha; });
}

void CTextLineSprite::SetDrawFilter(int filter) {
    ForEachPicture([&](CLLSprite& p) { p.GetSprite()->m_drawFilter = filter; });
}

void CTextLineSprite::SetAlphaClipper(int number) {
    ForEachPicture([&](CLLSprite& p) { p.GetSprite()->m_alphaClipperNumber = number; });
}

void CTextLineSprite::SetAddColor(int r, int g, int b) {
    ForEachPicture([&](CLLSprite& p) { p.SetAddColor(r, g, b); });
}

void CTextLineSprite::SetMultiplyColor(int r, int g, int b) {
    ForEachPicture([&](CLLSprite& p) { p.SetMultiplyColor(r, g, b); });
}

void CTextLineSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    ForEachPicture([&](CLLSprite& p) {
        p.GetSprite()->m_linearFilter = linearFilter;
        p.GetSprite()->m_mipmap = mipmap ? 1 : 0;
    });
}

// Appends without clearing, so several segments can fill one list. A segment of n glyphs adds n +
// 1 entries, a line feed just the last one.
void CTextLineSprite::GetSpriteNumbers(std::vector<int>& numbers) const {
    for (const auto& glyph : m_glyphs) {
        numbers.push_back(glyph->GetSprite() ? glyph->GetNumber() : -1);
    }
    numbers.push_back(m_highlight.GetSprite() ? m_highlight.GetNumber() : -1);
}

// The highlight picture is left out, so a point on the coloured area between glyphs is no hit.
bool CTextLineSprite::HitTest(int px, int py, bool pixelTest) const {
    for (const auto& glyph : m_glyphs) {
        if (glyph->GetSprite() && glyph->HitTest(px, py, pixelTest)) {
            return true;
        }
    }
    return false;
}

}  // namespace partsengine
