/*
 * Draws an integer as a row of separate character sprites. GetCharacterCodes turns the value into
 * codes for digits, minus and comma, Rebuild makes one sprite per code, and FillCharacter gives it
 * its picture according to m_mode: 0 a numbered picture per code, 1 a cell cut from one wide
 * picture, 2 text in a font style. Changes to the look or the digit count rebuild the row at once,
 * while clip and zero display only set m_dirty and take effect in UpdateTransform and SetShow.
 * m_codes and m_characters run in parallel, left to right.
 */
#include "parts/sprites/numeral_sprite.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/format_int_pattern.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/sprite_geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace partsengine {

namespace {

// Indexed by character code: a digit is its own index, then come minus and comma. The full-width
// table must keep the same order.
const char* const kHalfWidth[CNumeralSprite::kCellCount] = {"0", "1", "2", "3", "4", "5",
                                                            "6", "7", "8", "9", "-", ","};
const char* const kFullWidth[CNumeralSprite::kCellCount] = {"０", "１", "２", "３", "４", "５",
                                                            "６", "７", "８", "９", "－", "，"};

// A character whose picture is missing counts as 0 wide, so it adds nothing to the total but its
// spacing.
int WidthOf(const CLLSprite& sprite) {
    return sprite.GetSprite() ? sprite.GetSprite()->m_width : 0;
}

int HeightOf(const CLLSprite& sprite) {
    return sprite.GetSprite() ? sprite.GetSprite()->m_height : 0;
}

// Limits the value to the int range, where a plain cast would wrap round to an unrelated number.
int ToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

CNumeralSprite::CNumeralSprite(CSpriteEngineWrapper* engine) : m_engine(engine) {}

int CNumeralSprite::Release() {
    // The count starts at 1 for the creator; it is held in a local because the object is gone
    // after delete this.
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

void CNumeralSprite::SetCG(const std::string& pattern) {
    // The mode is compared too: modes 0 and 1 share m_cgName, so an equal name under another mode
    // still means a different look.
    if (pattern == m_cgName && m_mode == 0) {
        return;
    }
    m_cgName = pattern;
    m_mode = 0;
    Rebuild();
}

void CNumeralSprite::SetCutCG(const std::string& name, const std::vector<int>& cellWidths) {
    std::array<int, kCellCount> widths{};
    // Brought to exactly kCellCount entries before the comparison: missing widths become 0 and
    // surplus ones are ignored.
    std::copy_n(cellWidths.begin(), std::min<std::size_t>(cellWidths.size(), kCellCount), widths.begin());
    if (name == m_cgName && m_mode == 1 && widths == m_cellWidths) {
        return;
    }
    m_cgName = name;
    m_cellWidths = widths;
    m_mode = 1;
    Rebuild();
}

void CNumeralSprite::SetFont(const CCharSpriteProperty& style) {
    if (style.Equals(m_style) && m_mode == 2) {
        return;
    }
    m_style = style;
    m_mode = 2;
    Rebuild();
}

void CNumeralSprite::SetMode(int mode) {
    // As unsigned, a negative mode becomes a huge number, so this one comparison refuses both -1
    // and 3.
    if (mode == m_mode || static_cast<unsigned>(mode) > 2u) {
        return;
    }
    // The name, widths and style from earlier calls are kept across modes, and the rebuild draws
    // with whatever the new mode uses of them.
    m_mode = mode;
    Rebuild();
}

// The least number of digits to show. Too large a count is refused with nothing changed; a
// negative one is taken as 0, meaning no padding.
bool CNumeralSprite::SetDigitCount(int count) {
    if (count > kMaxDigitCount) {
        return false;
    }
    if (count == m_digitCount) {
        return true;
    }
    m_digitCount = std::max(count, 0);
    Rebuild();
    return true;
}

void CNumeralSprite::SetClipRect(int x, int y, int width, int height) {
    const CPixelRect clip(x, y, width, height);
    if (!clip.Equals(m_clipRect)) {
        m_clipRect = clip;
        m_dirty = true;
    }
}

void CNumeralSprite::SetZeroDisplay(bool on) {
    if (on != m_zeroDisplay) {
        m_zeroDisplay = on;
        // No rebuild needed: the sprites for leading zeros exist either way, and SetShow decides
        // whether they are visible.
        m_dirty = true;
    }
}

// Collects the codes from the last digit to the first, then reverses them. For -1234 with six
// digits and commas it gathers 4 3 2 , 1 0 0 - and answers - 0 0 1 , 2 3 4.
std::vector<int> CNumeralSprite::GetCharacterCodes() const {
    std::vector<int> codes;
    // The magnitude in 64 bits: the most negative int has none in 32.
    std::int64_t a = std::llabs(static_cast<std::int64_t>(m_value));
    std::vector<int> digits;
    // Runs at least once, so the value 0 still yields one digit and the result is never empty.
    do {
        digits.push_back(static_cast<int>(a % 10));
        a /= 10;
    } while (a != 0);
    // Padding comes before the commas are placed, so added zeros are grouped as well. Commas and
    // the minus sign do not count towards m_digitCount.
    while (static_cast<int>(digits.size()) < m_digitCount) {
        digits.push_back(0);
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in before the 4th, 7th and later digits counted from the right; i > 0 keeps
        // one from trailing the number.
        if (m_comma && i > 0 && i % 3 == 0) {
            codes.push_back(m_commaCode);
        }
        codes.push_back(digits[i]);
    }
    if (m_value < 0) {
        codes.push_back(m_minusCode);
    }
    std::reverse(codes.begin(), codes.end());
    return codes;
}

void CNumeralSprite::FillCharacter(CLLSprite& handle, int code) {
    switch (m_mode) {
        case 0: {
            // A pattern the safe formatter refuses (from a script or a save
            // image) leaves the character empty.
            std::string name;
            if (FormatIntPattern(m_cgName, code, name)) {
                handle.SetCG(name);
            }
            break;
        }
        case 1: {
            // Widths come from scripts and save images: sum them in 64 bits.
            std::int64_t x = 0;
            // The cells lie side by side in the order of the codes, so a cell starts where the
            // widths before it end: with digit cells 10 wide, code 3 starts at 30.
            for (int i = 0; i < code; ++i) {
                x += m_cellWidths[i];
            }
            // A start outside the int range cannot be passed on, so the character stays empty.
            if (x >= INT32_MIN && x <= INT32_MAX) {
                handle.SetCGRect(static_cast<int>(x), 0, m_cellWidths[code], 65535, m_cgName);
            }
            break;
        }
        case 2:
            // SetText receives only the string, so the style has to be in force before it is
            // called.
            m_style.ApplyToSpriteEngine();
            handle.SetText(m_fullWidth ? common::SJ(kFullWidth[code]) : std::string(kHalfWidth[code]));
            break;
        default:
            break;
    }
}

// Throws the whole row away and makes it anew. Depth, alpha, visibility and similar settings were
// written to the old sprites and not kept here, so they must be applied again afterwards, as must
// the placement; m_dirty signals this.
void CNumeralSprite::Rebuild() {
    m_characters.Clear();
    m_totalWidth = 0;
    m_totalHeight = 0;
    m_codes = GetCharacterCodes();
    // Cell widths and the spacing come from scripts and save images: sum in
    // 64 bits and keep the total within what a picture's width can be.
    std::int64_t totalWidth = 0;
    for (int code : m_codes) {
        auto handle = std::make_unique<CLLSprite>(m_engine, nullptr, nullptr);
        FillCharacter(*handle, code);
        totalWidth += WidthOf(*handle);
        // The row is as high as its highest character.
        m_totalHeight = std::max(m_totalHeight, HeightOf(*handle));
        m_characters.Add(std::move(handle));
    }
    // Spacing lies between characters only: eight characters with spacing 2 add 14. A negative
    // spacing makes them overlap.
    totalWidth += (static_cast<std::int64_t>(m_codes.size()) - 1) * m_spacing;
    m_totalWidth = static_cast<int>(std::clamp<std::int64_t>(totalWidth, INT32_MIN, INT32_MAX));
    m_dirty = true;
}

// Scale, rotation and camera are ignored: the characters are always placed as plain, upright
// sprites.
void CNumeralSprite::UpdateTransform(float x, float y, int originMode, float, float, float, float, float,
                                     const CPartCamera&) {
    const CPixelRect v = GetVisibleRect(m_clipRect, m_totalWidth, m_totalHeight);
    const COriginPosMode origin(originMode);
    const float ox = static_cast<float>(origin.GetXOffset(v.m_width));
    const float oy = static_cast<float>(origin.GetYOffset(v.m_height));
    // p is the left edge of the next character before the origin offset. Keeping the offset out
    // makes p - x the distance from the start of the row, which the clipping below needs.
    float p = x;
    for (std::size_t i = 0; i < m_characters.GetCount(); ++i) {
        CLLSprite& handle = *m_characters.Get(i);
        chipmunk::CSprite* sprite = handle.GetSprite();
        if (sprite) {
            sprite->m_quadFlag = 0;
            sprite->m_x = p + ox;
            sprite->m_y = y + oy;
        }
        // Spacings and clip rectangles come from scripts and images: the
        // offsets are taken in 64 bits and kept within the int range.
        const double run = static_cast<double>(p) - static_cast<double>(x);
        const std::int64_t off =
            run == run ? static_cast<std::int64_t>(std::clamp<double>(run, INT32_MIN, INT32_MAX)) : 0;
        const std::int64_t left = std::max<std::int64_t>(off, v.m_x);
        const std::int64_t top = v.m_y >= 1 ? v.m_y : 0;
        // Cuts off what reaches past the visible part. With a clip starting at 0 and 50 visible
        // pixels, a 20 pixel character at offset 40 keeps min(20, 50 - 40) = 10.
        const std::int64_t cw = std::min<std::int64_t>(WidthOf(handle), v.m_width - left);
        const std::int64_t ch = std::min<std::int64_t>(HeightOf(handle), v.m_height - top);
        handle.SetClipRect(CPixelRect(ToInt(left - off), ToInt(top), ToInt(cw), ToInt(ch)));
        p += static_cast<float>(cw) + static_cast<float>(m_spacing);
    }
}

template <typename F>
void CNumeralSprite::ForEachSprite(F&& f) {
    // Characters without an engine sprite are passed over, so f never gets a null one.
    for (std::size_t i = 0; i < m_characters.GetCount(); ++i) {
        if (chipmunk::CSprite* sprite = m_characters.Get(i)->GetSprite()) {
            f(*sprite);
        }
    }
}

void CNumeralSprite::SetZ(int z) {
    ForEachSprite([&](chipmunk::CSprite& s) { s.m_depth = z; });
}

// Works in three steps whose order matters: set the whole row, then set the leading zeros and
// commas according to m_zeroDisplay, then set the last character again. With zero display off, 5
// padded to three digits shows just the 5.
void CNumeralSprite::SetShow(bool shown) {
    ForEachSprite([&](chipmunk::CSprite& s) { s.m_shown = shown; });
    const std::size_t count = std::min(m_codes.size(), m_characters.GetCount());
    for (std::size_t i = 0; i < count; ++i) {
        // The first code that is neither zero nor comma ends the leading run; zeros further right
        // belong to the number.
        if (m_codes[i] != 0 && m_codes[i] != m_commaCode) {
            break;
        }
        if (chipmunk::CSprite* s = m_characters.Get(i)->GetSprite()) {
            s->m_shown = shown && m_zeroDisplay;
        }
    }
    // Without this the value 0 would vanish completely when zero display is off, since its digits
    // are all leading zeros.
    if (count > 0) {
        if (chipmunk::CSprite* s = m_characters.Get(count - 1)->GetSprite()) {
            s->m_shown = shown;
        }
    }
}

void CNumeralSprite::SetAlpha(int alpha) {
    ForEachSprite([&](chipmunk::CSprite& s) { s.m_alpha = alpha; });
}

void CNumeralSprite::SetDrawFilter(int filter) {
    ForEachSprite([&](chipmunk::CSprite& s) { s.m_drawFilter = filter; });
}

void CNumeralSprite::SetAlphaClipper(int number) {
    ForEachSprite([&](chipmunk::CSprite& s) { s.m_alphaClipperNumber = number; });
}

void CNumeralSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    ForEachSprite([&](chipmunk::CSprite& s) {
        s.m_linearFilter = linearFilter;
        s.m_mipmap = mipmap ? 1 : 0;
    });
}

void CNumeralSprite::GetSpriteNumbers(std::vector<int>& numbers) const {
    for (std::size_t i = 0; i < m_characters.GetCount(); ++i) {
        const CLLSprite& handle = *m_characters.Get(i);
        // -1 stands in for an empty character, so the appended run keeps one entry per character.
        numbers.push_back(handle.GetSprite() ? handle.GetNumber() : -1);
    }
}

bool CNumeralSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                             float rotX, float rotY, float rotZ, const CPartCamera& projection,
                             bool pixelTest) {
    // Places the characters for the given position first, and they stay there. A hit on one
    // character is enough; the spacing between them does not count.
    UpdateTransform(x, y, originMode, scaleX, scaleY, rotX, rotY, rotZ, projection);
    for (std::size_t i = 0; i < m_characters.GetCount(); ++i) {
        const CLLSprite& handle = *m_characters.Get(i);
        if (handle.GetSprite() && handle.HitTest(px, py, pixelTest)) {
            return true;
        }
    }
    return false;
}

int CNumeralSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                            const CPartCamera&) const {
    // Taken from the total computed by Rebuild, cut by the clip rectangle, so the edge is that of
    // the whole row and not of its first visible digit.
    const CPixelRect v = GetVisibleRect(m_clipRect, m_totalWidth, m_totalHeight);
    return static_cast<int>(x + static_cast<float>(COriginPosMode(originMode).GetXOffset(v.m_width)));
}

int CNumeralSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                           const CPartCamera&) const {
    const CPixelRect v = GetVisibleRect(m_clipRect, m_totalWidth, m_totalHeight);
    return static_cast<int>(y + static_cast<float>(COriginPosMode(originMode).GetYOffset(v.m_height)));
}

bool CNumeralSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_cgName);
    writer.WriteInt(m_mode);
    // The number of widths goes in front of them, and Load reads as many as this says.
    writer.WriteInt(kCellCount);
    for (int width : m_cellWidths) {
        writer.WriteInt(width);
    }
    writer.WriteInt(m_value);
    writer.GetVector().push_back(m_comma ? 1 : 0);
    writer.WriteInt(m_spacing);
    m_style.Save(writer);
    writer.GetVector().push_back(m_fullWidth ? 1 : 0);
    writer.WriteInt(m_digitCount);
    writer.GetVector().push_back(m_zeroDisplay ? 1 : 0);
    writer.WriteInt(m_clipRect.m_x);
    writer.WriteInt(m_clipRect.m_y);
    writer.WriteInt(m_clipRect.m_width);
    writer.WriteInt(m_clipRect.m_height);
    return true;
}

bool CNumeralSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::string name;
    std::int32_t mode = 0, cellCount = 0, value = 0, spacing = 0, digitCount = 0;
    std::vector<int> widths;
    bool comma = false, fullWidth = false, zeroDisplay = false;
    CCharSpriteProperty style;
    std::int32_t clip[4] = {};
    if (!reader.ReadCString(name) || !reader.ReadInt(mode) || !reader.ReadInt(cellCount)) {
        return false;
    }
    // Read one by one: the count comes from the image and sizes nothing.
    for (std::int32_t i = 0; i < cellCount; ++i) {
        std::int32_t width = 0;
        if (!reader.ReadInt(width)) {
            return false;
        }
        widths.push_back(width);
    }
    if (!reader.ReadInt(value) || !reader.ReadBool(comma) || !reader.ReadInt(spacing) ||
        !style.Load(reader) || !reader.ReadBool(fullWidth) || !reader.ReadInt(digitCount) ||
        !reader.ReadBool(zeroDisplay)) {
        return false;
    }
    for (std::int32_t& v : clip) {
        if (!reader.ReadInt(v)) {
            return false;
        }
    }
    // A count no script could set fails the image before anything changes.
    if (digitCount > kMaxDigitCount) {
        return false;
    }
    SetClipRect(clip[0], clip[1], clip[2], clip[3]);
    // What the loaded mode does not draw with is kept as it was saved, so
    // the image saves again unchanged.
    std::array<int, kCellCount> cellWidths{};
    std::copy_n(widths.begin(), std::min<std::size_t>(widths.size(), kCellCount), cellWidths.begin());
    // Each case stores the fields its setter does not take before calling it, so that a rebuild
    // started by the setter already sees them.
    switch (mode) {
        case 0:
            m_style = style;
            m_cellWidths = cellWidths;
            m_fullWidth = fullWidth;
            SetCG(name);
            break;
        case 1:
            m_style = style;
            m_fullWidth = fullWidth;
            SetCutCG(name, widths);
            break;
        case 2:
            m_cgName = name;
            m_cellWidths = cellWidths;
            SetFont(style);
            // SetFont compares only style and mode, so a change between half and full width needs
            // its own rebuild.
            if (fullWidth != m_fullWidth) {
                m_fullWidth = fullWidth;
                Rebuild();
            }
            break;
        default:
            return false;
    }
    m_value = value;
    // Done without a comparison: the setters above return early when the look is unchanged, and
    // the new value still needs its digits.
    Rebuild();
    if (comma != m_comma) {
        m_comma = comma;
        Rebuild();
    }
    if (spacing != m_spacing) {
        m_spacing = spacing;
        Rebuild();
    }
    // The answer can be ignored, as counts above the limit were refused earlier; a negative count
    // becomes 0.
    SetDigitCount(digitCount);
    SetZeroDisplay(zeroDisplay);
    return true;
}

}  // namespace partsengine
