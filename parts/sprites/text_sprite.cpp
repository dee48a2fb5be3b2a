/*
 * Keeps a text as decorated runs and draws it through segments: AppendSegments cuts a run at its
 * line feeds into CTextLineSprite objects, and a line feed is a segment of its own. Changes to
 * text, spacing, clip or highlights go through Touch, which voids the layout; UpdateTransform then
 * measures the rows, hands out the highlight ranges, places the segments and clips them. A new
 * layout also clears m_kept, the bits for settings the pictures already hold, so depth, alpha and
 * the like belong after it. Save writes its fields in the order in which Load reads them.
 */
#include "parts/sprites/text_sprite.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/change_count.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/sprite_geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace partsengine {

namespace {

// The parts engine runs on one thread.
std::uint64_t NewTextStamp() {
    // One counter serves all text sprites and its first number is 1, so a stamp taken by one
    // sprite is not given to another.
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

CTextSprite::CTextSprite(CSpriteEngineWrapper* engine, CPixelLibrary* graph)
    : m_engine(engine), m_graph(graph), m_textStamp(NewTextStamp()) {}

CTextSprite::~CTextSprite() = default;

// Drops one reference and destroys the object with the last one, so it has to live on the heap,
// and a caller that gets 0 must not use the pointer again.
int CTextSprite::Release() {
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// Clearing m_laidOut makes the next UpdateTransform run in full even when position and origin are
// the same as before.
void CTextSprite::Touch() {
    m_changed = true;
    m_laidOut = false;
    // Nothing here moves with time: a settled part shows the change only
    // when the next frame is told to look.
    NoteChange();
}

// Adds segments behind those already there, so a piece that does not start with a line feed goes
// on in the current row. "ab\n\ncd" becomes "ab", "\n", "\n", "cd"; with m_spaceAtLineBreak set it
// becomes "ab ", "\n", " ", "\n", "cd".
void CTextSprite::AppendSegments(const std::string& text, const CTextDecoration& decoration) {
    // New pictures hold none of the settings yet.
    m_kept = 0;
    m_laidOut = false;
    auto emit = [&](const std::string& segment) {
        auto line = std::make_unique<CTextLineSprite>(m_engine, m_graph);
        // The style is set while the segment is still empty, so the glyphs are drawn once, by
        // SetText, and not a second time for the style.
        line->SetStyle(decoration.m_style, decoration.m_characterSpacing);
        line->SetText(segment);
        m_segments.push_back(std::move(line));
    };
    std::string current;
    // Cutting byte by byte works for Shift-JIS, since the second byte of a character is 0x40 or
    // higher and so cannot be mistaken for a line feed.
    for (char c : text) {
        if (c != '\n') {
            current += c;
            continue;
        }
        if (m_spaceAtLineBreak) {
            current += ' ';
        }
        if (!current.empty()) {
            emit(current);
            current.clear();
        }
        emit("\n");
    }
    if (!current.empty()) {
        emit(current);
    }
}

// Adds a piece in the current decoration and leaves the existing segments as they are. Even an
// empty piece gets a new stamp and a Touch, which SetText needs when it is used to empty the
// sprite.
void CTextSprite::AddText(const std::string& text) {
    m_wholeText += text;
    m_textStamp = NewTextStamp();
    // An empty piece draws nothing; as a run of its own it would only make a
    // saved text read back with more runs than it had.
    if (!text.empty()) {
        m_runs.push_back(std::make_unique<CDecoratedText>(m_decoration, text));
        AppendSegments(text, m_decoration);
    }
    Touch();
}

void CTextSprite::SetText(const std::string& text) {
    // Setting the same text again, as a caller may do each frame, costs one comparison and keeps
    // all pictures.
    if (text == m_wholeText) {
        return;
    }
    ClearLines();
    ClearRuns();
    // AddText appends to m_wholeText, so the old text must be gone before the call.
    m_wholeText.clear();
    AddText(text);
}

// Drops the pictures only; the runs and m_wholeText stay, which lets EraseFirstLine build the
// segments again from the runs.
void CTextSprite::ClearLines() {
    m_segments.clear();
    m_kept = 0;
    m_laidOut = false;
}

void CTextSprite::ClearRuns() {
    m_runs.clear();
}

// Removes everything up to and including the first line feed, across runs if need be: runs "ab"
// and "c\nde" leave the single run "de". Without any line feed the whole text goes.
void CTextSprite::EraseFirstLine() {
    if (m_runs.empty()) {
        return;
    }
    while (!m_runs.empty()) {
        // Refers into the front run, so it must not be used once that run has been erased.
        std::string& text = m_runs.front()->m_text;
        const std::size_t feed = text.find('\n');
        if (feed == std::string::npos) {
            m_runs.erase(m_runs.begin());
            continue;
        }
        text.erase(0, feed + 1);
        // A run that ended with the line feed is empty now and is dropped, in keeping with
        // AddText, which makes no empty runs.
        if (text.empty()) {
            m_runs.erase(m_runs.begin());
        }
        break;
    }
    // The whole text loses the same line, so a later restyle does not bring
    // it back.
    const std::size_t feed = m_wholeText.find('\n');
    m_wholeText.erase(0, feed == std::string::npos ? std::string::npos : feed + 1);
    m_textStamp = NewTextStamp();
    ClearLines();
    // Each run is split again with its own decoration, whereas Relayout puts the whole text into
    // the current one.
    for (const auto& run : m_runs) {
        AppendSegments(run->m_text, run->m_decoration);
    }
    Touch();
}

// Draws the whole text anew in the current decoration. Afterwards there is one run, or none for an
// empty text, so earlier borders between runs are gone.
void CTextSprite::Relayout() {
    // A copy is needed, because m_wholeText is cleared before AddText reads the text.
    const std::string text = m_wholeText;
    ClearLines();
    ClearRuns();
    m_wholeText.clear();
    AddText(text);
}

// The style applies to the text already present as well as to later pieces, hence the full redraw;
// an equal style returns before that cost.
void CTextSprite::SetCharSpriteProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_decoration.m_style)) {
        return;
    }
    m_decoration.m_style = style;
    Relayout();
    Touch();
}

void CTextSprite::SetFontType(int type) {
    // The change is made in a copy. Written straight into m_decoration, it would compare equal in
    // SetCharSpriteProperty and the text would not be redrawn. The other style setters work the
    // same way.
    CCharSpriteProperty style = m_decoration.m_style;
    style.m_fontType = type;
    SetCharSpriteProperty(style);
}

void CTextSprite::SetFontSize(int size) {
    CCharSpriteProperty style = m_decoration.m_style;
    style.m_fontSize = size;
    SetCharSpriteProperty(style);
}

void CTextSprite::SetTextColor(int r, int g, int b) {
    CCharSpriteProperty style = m_decoration.m_style;
    // The colour is converted before the comparison, so two inputs that give the same stored
    // colour cause no redraw.
    MakeClampedColor(r, g, b, style.m_color);
    SetCharSpriteProperty(style);
}

void CTextSprite::SetBoldWeight(float weight) {
    CCharSpriteProperty style = m_decoration.m_style;
    style.m_boldWeight = weight;
    SetCharSpriteProperty(style);
}

void CTextSprite::SetEdgeColor(int r, int g, int b) {
    CCharSpriteProperty style = m_decoration.m_style;
    MakeClampedColor(r, g, b, style.m_edgeColor);
    SetCharSpriteProperty(style);
}

void CTextSprite::SetEdgeWeight(float weight) {
    CCharSpriteProperty style = m_decoration.m_style;
    style.m_edgeWidth = weight;
    SetCharSpriteProperty(style);
}

// The gaps between glyphs are taken from m_decoration during measuring and layout, so voiding the
// layout is enough to move them and no text is redrawn.
void CTextSprite::SetCharacterSpacing(int pixels) {
    if (pixels != m_decoration.m_characterSpacing) {
        m_decoration.m_characterSpacing = pixels;
        Touch();
    }
}

void CTextSprite::SetLineSpacing(int pixels) {
    if (pixels != m_decoration.m_lineSpacing) {
        m_decoration.m_lineSpacing = pixels;
        Touch();
    }
}

void CTextSprite::SetSpacings(int characterSpacing, int lineSpacing) {
    SetCharacterSpacing(characterSpacing);
    SetLineSpacing(lineSpacing);
}

void CTextSprite::SetSpaceAtLineBreak(bool on) {
    if (on != m_spaceAtLineBreak) {
        m_spaceAtLineBreak = on;
        Touch();
    }
}

void CTextSprite::SetClipRect(int x, int y, int width, int height) {
    // One negative value rejects the whole call and the former clip stays. Zero sizes are
    // accepted, and MeasureBox then leaves the text's size uncut.
    if (x < 0 || y < 0 || width < 0 || height < 0) {
        return;
    }
    const CPixelRect clip(x, y, width, height);
    if (clip.Equals(m_clipRect)) {
        return;
    }
    m_clipRect = clip;
    Touch();
}

void CTextSprite::SetHighlight(int start, int length, int r, int g, int b) {
    m_highlights.clear();
    AddHighlight(start, length, r, g, b);
}

// Indexes count glyph units over the whole text; line feeds are not counted and a run of bars
// counts once. Start 2 with length 3 gives end 4, and length 0 gives an end just before the start.
void CTextSprite::AddHighlight(int start, int length, int r, int g, int b) {
    // Ranges come from scripts and images: the last index stops at the int
    // range's end (no text is that long).
    const std::int64_t end = std::int64_t{start} + length - 1;
    m_highlights.emplace_back(start, static_cast<int>(std::clamp<std::int64_t>(end, INT32_MIN, INT32_MAX)),
                              length, r, g, b);
    Touch();
}

void CTextSprite::ClearHighlights() {
    m_highlights.clear();
    Touch();
}

// Adds up segments until a line feed closes the row. A row 20 high, a line feed and a row 24 high
// with line spacing 4 give 20 + 4 + 24 = 48. The line feed's own font size is not counted here.
void CTextSprite::MeasureRows(int* widest, int* height) const {
    const int spacing = m_decoration.m_characterSpacing;
    const int lineSpacing = m_decoration.m_lineSpacing;
    const std::size_t count = m_segments.size();
    // Sizes from scripts and images: the sums are capped rather than wrapped.
    std::int64_t cur = 0, maxW = 0, totalH = 0;
    int rowH = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const CTextLineSprite& segment = *m_segments[i];
        if (segment.IsLineFeed()) {
            // Line spacing belongs between rows, so a line feed that ends the text adds none.
            totalH += std::int64_t{rowH} + (i + 1 < count ? lineSpacing : 0);
            cur = 0;
            rowH = 0;
        } else {
            cur += segment.GetWidth(spacing);
            rowH = std::max(rowH, segment.GetLineHeight());
        }
        maxW = std::max(maxW, cur);
    }
    // The last row has no line feed to close it, so its height is added here.
    if (rowH > 0) {
        totalH += rowH;
    }
    *widest = static_cast<int>(std::clamp<std::int64_t>(maxW, INT32_MIN, INT32_MAX));
    *height = static_cast<int>(std::clamp<std::int64_t>(totalH, INT32_MIN, INT32_MAX));
}

void CTextSprite::MeasureBox(int* width, int* height) const {
    MeasureRows(width, height);
    // The clip limits the box only when both of its sizes are positive, and it can only make the
    // box smaller.
    if (m_clipRect.m_width >= 1 && m_clipRect.m_height > 0) {
        *width = std::min(m_clipRect.m_width, *width);
        *height = std::min(m_clipRect.m_height, *height);
    }
}

// Lays the text out for a position and origin mode; scale, rotation and camera are unnamed and
// have no effect. The order matters: highlight ranges must reach the segments before Layout paints
// them, and clipping needs the positions from Layout.
void CTextSprite::UpdateTransform(float x, float y, int originMode, float, float, float, float, float,
                                  const CPartCamera&) {
    // Positions are compared by their bits, so a NaN matches itself and does not force a layout on
    // each call. 0 and -0 differ, which costs no more than one extra layout.
    const std::uint32_t xBits = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t yBits = std::bit_cast<std::uint32_t>(y);
    if (m_laidOut && xBits == m_laidX && yBits == m_laidY && originMode == m_laidOrigin) {
        return;
    }
    const int spacing = m_decoration.m_characterSpacing;
    const int lineSpacing = m_decoration.m_lineSpacing;

    int maxW = 0, totalH = 0;
    MeasureRows(&maxW, &totalH);

    // Give each segment the part of every range that falls on its glyphs.
    int c = 0;
    for (const auto& segment : m_segments) {
        if (segment->IsLineFeed()) {
            continue;
        }
        const int n = static_cast<int>(segment->GetGlyphCount());
        // Starts empty for each segment and is handed over even if it stays so, which removes
        // ranges left from an earlier layout.
        std::vector<CTextHighlightModel> given;
        // In 64 bits: a range's ends may lie anywhere in the int range.
        const std::int64_t lo = c, hi = std::int64_t{c} + n;
        auto toInt = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
        for (const CTextHighlightModel& range : m_highlights) {
            const std::int64_t s = range.m_start;
            const std::int64_t e = range.m_end;
            if ((lo >= s && lo <= e) || (hi >= s && hi <= e) || (s >= lo && e <= hi)) {
                // Turns text indexes into segment indexes. For segments of 3 and 4 glyphs and the
                // range 2 to 4, the first gets 2 to 2 with length 1, and the second, where lo is
                // 3, gets 0 to 1 with length 2.
                const std::int64_t first = std::max(s, lo);
                const std::int64_t last = std::min(hi, e + 1);
                given.emplace_back(toInt(first - lo), toInt(last - lo - 1), toInt(last - first), range.m_r, range.m_g,
                                   range.m_b);
            }
        }
        segment->SetHighlights(std::move(given));
        c += n;
    }

    // The origin offset comes from the visible size, so clipped text is aligned by the part that
    // shows and not by its full extent. (sx, sy) is where that part begins.
    const CPixelRect visible = GetVisibleRect(m_clipRect, maxW, totalH);
    const COriginPosMode origin(originMode);
    const int ox = origin.GetXOffset(visible.m_width);
    const int oy = origin.GetYOffset(visible.m_height);
    const float sx = x + static_cast<float>(ox);
    const float sy = y + static_cast<float>(oy);

    // Place row by row; a line feed's own height (its font size) counts for its row.
    float cx = x, cy = y;
    int placedRowH = 0;
    for (const auto& segment : m_segments) {
        int width = 0, height = 0;
        // The origin offset is added here and kept out of cx and cy, so a new row can simply start
        // again at x.
        segment->Layout(cx + static_cast<float>(ox), cy + static_cast<float>(oy), spacing, &width, &height);
        // Taken before the line feed test so that the feed's height counts: text 20 high, a feed
        // of font size 24 and line spacing 4 put the next row 28 lower.
        placedRowH = std::max(placedRowH, height);
        if (segment->IsLineFeed()) {
            cx = x;
            // 64 bits: a line spacing near the end of the int range must not wrap.
            cy += static_cast<float>(static_cast<std::int64_t>(placedRowH) + lineSpacing);
            placedRowH = 0;
        } else {
            cx += static_cast<float>(width);
        }
    }

    if (ClipIsSet()) {
        // The clip rectangle is relative to the text's start. With sx 100 and a clip x of 10 the
        // window begins at 110, and ClipToWindow moves what it shows back to 100.
        const CPixelRect window(static_cast<int>(static_cast<float>(m_clipRect.m_x) + sx),
                           static_cast<int>(static_cast<float>(m_clipRect.m_y) + sy), m_clipRect.m_width,
                           m_clipRect.m_height);
        for (const auto& segment : m_segments) {
            segment->ClipToWindow(window, sx, sy);
        }
    }

    int boxWidth = 0, boxHeight = 0;
    MeasureBox(&boxWidth, &boxHeight);
    // HitTest uses this box when it does not test pixels; its corner is cut to whole pixels.
    m_box = CPixelRect(static_cast<int>(sx), static_cast<int>(sy), boxWidth, boxHeight);
    m_laidOut = true;
    m_laidX = xBits;
    m_laidY = yBits;
    m_laidOrigin = originMode;
    // The layout may have made, replaced or dropped highlight pictures.
    m_kept = 0;
}

// The bit in m_kept says that the pictures hold the value in m_settings. An equal value alone is
// not enough, as new pictures have not received it yet. The setters below follow the same pattern
// with a bit of their own.
void CTextSprite::SetZ(int z) {
    if (IsKept(kKeptZ, m_settings.m_z == z)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetZ(z);
    }
    m_settings.m_z = z;
    m_kept |= kKeptZ;
}

void CTextSprite::SetShow(bool shown) {
    if (IsKept(kKeptShow, m_settings.m_shown == shown)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetShow(shown);
    }
    m_settings.m_shown = shown;
    m_kept |= kKeptShow;
}

void CTextSprite::SetAlpha(int alpha) {
    if (IsKept(kKeptAlpha, m_settings.m_alpha == alpha)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetAlpha(alpha);
    }
    m_settings.m_alpha = alpha;
    m_kept |= kKeptAlpha;
}

void CTextSprite::SetDrawFilter(int filter) {
    if (IsKept(kKeptFilter, m_settings.m_filter == filter)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetDrawFilter(filter);
    }
    m_settings.m_filter = filter;
    m_kept |= kKeptFilter;
}

void CTextSprite::SetAlphaClipper(int number) {
    if (IsKept(kKeptClipper, m_settings.m_clipper == number)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetAlphaClipper(number);
    }
    m_settings.m_clipper = number;
    m_kept |= kKeptClipper;
}

void CTextSprite::SetAddColor(int r, int g, int b) {
    // Points into m_settings, so the assignments after the loop update the remembered colour.
    int* kept = m_settings.m_add;
    if (IsKept(kKeptAdd, kept[0] == r && kept[1] == g && kept[2] == b)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetAddColor(r, g, b);
    }
    kept[0] = r, kept[1] = g, kept[2] = b;
    m_kept |= kKeptAdd;
}

void CTextSprite::SetMultiplyColor(int r, int g, int b) {
    int* kept = m_settings.m_multiply;
    if (IsKept(kKeptMultiply, kept[0] == r && kept[1] == g && kept[2] == b)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetMultiplyColor(r, g, b);
    }
    kept[0] = r, kept[1] = g, kept[2] = b;
    m_kept |= kKeptMultiply;
}

void CTextSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    // Both flags share one bit, so a change of either writes both into the pictures.
    if (IsKept(kKeptFlags, m_settings.m_linearFilter == linearFilter && m_settings.m_mipmap == mipmap)) {
        return;
    }
    for (const auto& segment : m_segments) {
        segment->SetRenderFlags(linearFilter, mipmap);
    }
    m_settings.m_linearFilter = linearFilter;
    m_settings.m_mipmap = mipmap;
    m_kept |= kKeptFlags;
}

// Numbers follow the order of the text. Line feed segments add an entry too, so the list is longer
// than the number of glyphs.
void CTextSprite::GetSpriteNumbers(std::vector<int>& numbers) const {
    for (const auto& segment : m_segments) {
        segment->GetSpriteNumbers(numbers);
    }
}

bool CTextSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                          float rotX, float rotY, float rotZ, const CPartCamera& projection, bool pixelTest) {
    // Brings the glyph positions and m_box up to date for the given place before testing, so a hit
    // test can itself move the pictures.
    UpdateTransform(x, y, originMode, scaleX, scaleY, rotX, rotY, rotZ, projection);
    if (pixelTest) {
        for (const auto& segment : m_segments) {
            if (segment->HitTest(px, py, true)) {
                return true;
            }
        }
        return false;
    }
    // The box test also accepts points in gaps between glyphs and rows, which the pixel test above
    // leaves to the glyph pictures.
    return m_box.Contains(px, py);
}

// Computed from the measured size alone, so it can be asked before any layout and leaves the
// pictures where they are. GetTop does the same for the vertical direction.
int CTextSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                         const CPartCamera&) const {
    int width = 0, height = 0;
    MeasureBox(&width, &height);
    return static_cast<int>(x + static_cast<float>(COriginPosMode(originMode).GetXOffset(width)));
}

int CTextSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                        const CPartCamera&) const {
    int width = 0, height = 0;
    MeasureBox(&width, &height);
    return static_cast<int>(y + static_cast<float>(COriginPosMode(originMode).GetYOffset(height)));
}

// The widest row decides, and a line feed sets the running row back to 0. Rows of 30 and 46 pixels
// give 46, or 40 under a clip 40 wide.
int CTextSprite::GetWidth() const {
    const int spacing = m_decoration.m_characterSpacing;
    int row = 0, widest = 0;
    for (const auto& segment : m_segments) {
        if (segment->IsLineFeed()) {
            row = 0;
        } else {
            row += segment->GetWidth(spacing);
        }
        widest = std::max(widest, row);
    }
    return ClipIsSet() ? std::min(widest, m_clipRect.m_width) : widest;
}

// With font size and row height 20 and line spacing 4, "ab\n\ncd" gives 20 + 4 for the first row,
// 20 + 4 for the empty one and 20 for the last, 68 in all.
int CTextSprite::GetHeight() const {
    const std::size_t count = m_segments.size();
    int a = 0, total = 0;
    bool afterFeed = false;
    for (std::size_t i = 0; i < count; ++i) {
        const CTextLineSprite& segment = *m_segments[i];
        if (segment.IsLineFeed()) {
            // An empty line counts with its own font size.
            if (afterFeed) {
                a = std::max(a, segment.GetStyle().m_fontSize);
            }
            total += a + (i + 1 < count ? m_decoration.m_lineSpacing : 0);
            a = 0;
            afterFeed = true;
        } else {
            a = std::max(a, segment.GetLineHeight());
            afterFeed = false;
        }
    }
    if (a > 0) {
        total += a;
    }
    return ClipIsSet() ? std::min(total, m_clipRect.m_height) : total;
}

// Load reads the same fields in the same order, so the two must be changed together. Each list is
// preceded by its count.
bool CTextSprite::Save(fileimage::CFileImageMaker& writer) const {
    m_decoration.m_style.Save(writer);
    writer.WriteInt(m_decoration.m_characterSpacing);
    writer.WriteInt(m_decoration.m_lineSpacing);
    writer.GetVector().push_back(m_spaceAtLineBreak ? 1 : 0);
    writer.WriteInt(static_cast<std::int32_t>(m_runs.size()));
    for (const auto& run : m_runs) {
        run->m_decoration.m_style.Save(writer);
        // Spacing is written from the sprite's decoration, the one the layout uses, and not from
        // the run's own copy.
        writer.WriteInt(m_decoration.m_characterSpacing);
        writer.WriteInt(m_decoration.m_lineSpacing);
        writer.WriteString(run->m_text);
    }
    writer.WriteInt(m_clipRect.m_x);
    writer.WriteInt(m_clipRect.m_y);
    writer.WriteInt(m_clipRect.m_width);
    writer.WriteInt(m_clipRect.m_height);
    writer.WriteInt(static_cast<std::int32_t>(m_highlights.size()));
    for (const CTextHighlightModel& range : m_highlights) {
        writer.WriteInt(range.m_start);
        // The end index is not written, since AddHighlight works it out again from start and
        // length.
        writer.WriteInt(range.m_length);
        writer.WriteInt(range.m_r);
        writer.WriteInt(range.m_g);
        writer.WriteInt(range.m_b);
    }
    return true;
}

// The old text is dropped before anything is read. When a read fails the result is false, and the
// sprite keeps whatever was taken over up to that point.
bool CTextSprite::Load(fileimage::CFileImageAnalyser& reader) {
    ClearLines();
    ClearRuns();
    // Only the loaded text is shown from now on, so only it may come back on
    // a later restyle.
    m_wholeText.clear();
    m_textStamp = NewTextStamp();
    // Needed this early so that the emptied text is shown even if the first read fails.
    Touch();

    // The sprite's own decoration waits in locals until the end, because each run below sets
    // m_decoration for itself.
    CCharSpriteProperty style;
    std::int32_t characterSpacing = 0, lineSpacing = 0, runCount = 0;
    bool spaceAtLineBreak = false;
    if (!style.Load(reader) || !reader.ReadInt(characterSpacing) || !reader.ReadInt(lineSpacing) ||
        !reader.ReadBool(spaceAtLineBreak) || !reader.ReadInt(runCount)) {
        return false;
    }
    // Must come before the runs, because AppendSegments consults the flag while it splits their
    // text.
    SetSpaceAtLineBreak(spaceAtLineBreak);
    for (std::int32_t i = 0; i < runCount; ++i) {
        CCharSpriteProperty runStyle;
        std::int32_t runCharacterSpacing = 0, runLineSpacing = 0;
        std::string text;
        if (!runStyle.Load(reader) || !reader.ReadInt(runCharacterSpacing) ||
            !reader.ReadInt(runLineSpacing) || !reader.ReadCString(text)) {
            return false;
        }
        // Style and spacings go in first, as AddText copies m_decoration into the new run.
        SetCharSpriteProperty(runStyle);
        SetSpacings(runCharacterSpacing, runLineSpacing);
        AddText(text);
    }
    std::int32_t clip[4] = {};
    std::int32_t highlightCount = 0;
    for (std::int32_t& value : clip) {
        if (!reader.ReadInt(value)) {
            return false;
        }
    }
    if (!reader.ReadInt(highlightCount)) {
        return false;
    }
    // Old highlights go only once the clip and the count have been read; a failure before this
    // point leaves them in place.
    ClearHighlights();
    for (std::int32_t i = 0; i < highlightCount; ++i) {
        std::int32_t start = 0, length = 0, r = 0, g = 0, b = 0;
        if (!reader.ReadInt(start) || !reader.ReadInt(length) || !reader.ReadInt(r) || !reader.ReadInt(g) ||
            !reader.ReadInt(b)) {
            return false;
        }
        AddHighlight(start, length, r, g, b);
    }
    // Brings back the decoration for text added later. If the style differs from that of the last
    // run, the loaded text is redrawn in it as a single run.
    SetCharSpriteProperty(style);
    SetSpacings(characterSpacing, lineSpacing);
    // A clip with a negative value is ignored by SetClipRect, in which case the clip from before
    // the load stays.
    SetClipRect(clip[0], clip[1], clip[2], clip[3]);
    Touch();
    return true;
}

}  // namespace partsengine
