/*
 * Turns the numbers of the listed parts into sortable text rows and keeps the column choice
 * between runs. Rebuild empties the rows and counts and BuildRows fills them from the engine.
 * SortRows then orders them by one caption, and GetVisibleRowTexts makes text for just the rows
 * that fit the window. Two indexes run through it all: the caption, which picks the sort key and
 * the bit of the sort state, and the column, which picks what is shown and saved. One column may
 * own several captions.
 */
#include "tools/parts_inspector/parts_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "tools/parts_inspector/parts_engine_wrapper.h"

namespace dpparts {

namespace {

// LoadSettings and SaveSettings share this key, and the parts page creates the same path when it
// is destroyed, so the two strings must stay alike.
constexpr const char* kSettingsKey = "Software\\Marovek\\DPParts";

// Indexed by column, in the order of CListItem's flags. The strings are what a saved choice is
// found by: rename one and that column falls back to its default, reorder them and saved choices
// land on other columns.
constexpr const char* kColumnValueNames[CListItem::kCount] = {
    "CListWindowShowsNo",
    "CListWindowShowsType",
    "CListWindowShowsPos",
    "CListWindowShowsSize",
    "CListWindowShowsAlpha",
    "CListWindowShowsZ",
    "CListWindowShowsAddColor",
    "CListWindowShowsMulColor",
    "CListWindowShowsFilter",
    "CListWindowShowsPassCursor",
    "CListWindowShowsClick",
    "CListWindowShowsOrigin",
    "CListWindowShowsLinkOnCursor",
    "CListWindowShowsLinkMessageWindow",
    "CListWindowShowsOnCursorSound",
    "CListWindowShowsClickSound",
    "CListWindowShowsAlphaClip",
    "CListWindowShowsHitPixel",
    "CListWindowShowsScale",
    "CListWindowShowsAngle",
    "CListWindowShowsSpeedRate",
};

// Columns 0 to 5 start shown, that is the number through Z; this holds until LoadSettings finds a
// stored value.
constexpr int kDefaultShownColumns = 6;

// One piece of header text and the column it stands over; a column with several values has one
// caption for each, so that each can be clicked.
struct Caption {
    const char* text;
    int column;
};

// The position in this table is the caption index that CompareBy switches on and NextSortState
// turns into a bit, so moving an entry means moving its case too. Width, height and area are
// captions 4, 5 and 6 of column 3, for instance. The byte length of a column's captions also
// equals the field width in GetText, which keeps header and rows aligned.
constexpr Caption kCaptions[kCaptionCount] = {
    {"         No", 0},
    {"     種類", 1},
    {"   (    X,", 2},
    {"    Y)", 2},
    {"   [   幅,", 3},
    {" 高さ]", 3},
    {"    領域", 3},
    {"      α", 4},
    {"          Z", 5},
    {"   ADD[ r, g, b]", 6},
    {"   MUL[ r, g, b]", 7},
    {"  ﾌｨﾙﾀ", 8},
    {" 透過", 9},
    {" ｸﾘｯｸ", 10},
    {" 原点", 11},
    {" ｵﾝｶｰｿﾙﾘﾝｸﾊﾟｰﾂ", 12},
    {" 字枠ﾘﾝｸ", 13},
    {" ｵﾝｶｰｿﾙｻｳﾝﾄﾞ", 14},
    {"   ｸﾘｯｸｻｳﾝﾄﾞ", 15},
    {"  ｱﾙﾌｧｸﾘｯﾊﾟ", 16},
    {" ﾋﾟｸｾﾙ判定", 17},
    {" 拡大[     x", 18},
    {" ,     y ]", 18},
    {" 回転[       x", 19},
    {" ,       y", 19},
    {" ,       z ]", 19},
    {" 高速再生", 20},
};

const std::string& Unknown() { return common::SJ("???"); }

// Both marks take two bytes in Shift-JIS, so the padded columns keep their width whichever is
// shown.
const std::string& Flag(bool on) { return common::SJ(on ? "○" : "×"); }

// The two numbers a float column prints: the integer part (truncated, then
// the remainder by 100 with the sign of the value) and four decimals
// (truncated), both in single precision.
void SplitFixed(float value, int& whole, int& fraction) {
    // Converting a NaN or an infinity to int is undefined, so those print as zeros.
    if (!std::isfinite(value)) {
        whole = 0;
        fraction = 0;
        return;
    }
    const float truncated = std::trunc(value);
    // The remainder also keeps the value inside int's range before the cast, however large the
    // float is. A value of 123.5 gives a whole part of 23 and a fraction of 5000.
    whole = static_cast<int>(std::fmod(truncated, 100.0f));
    fraction = static_cast<int>(std::trunc((value - truncated) * 10000.0f));
}

// The key of caption `caption` for a row, compared field by field; false
// for a caption without a key.
bool CompareBy(int caption, const CPartsListRow& a, const CPartsListRow& b, bool& less) {
    // Sets `less` on every call and returns whether the two keys differ. The first differing key
    // therefore ends the chain and leaves its own answer in `less`.
    auto pick = [&](std::int32_t l, std::int32_t r) {
        less = l < r;
        return l != r;
    };
    switch (caption) {
        case 0: pick(a.m_number, b.m_number); return true;
        case 1: if (pick(a.m_kind, b.m_kind)) return true; break;
        case 2: if (pick(a.m_x, b.m_x)) return true; break;
        case 3: if (pick(a.m_y, b.m_y)) return true; break;
        case 4: if (pick(a.m_width, b.m_width)) return true; break;
        case 5: if (pick(a.m_height, b.m_height)) return true; break;
        case 6:
            // The area is compared as the signed wrapped product that the row prints, so 50000 by
            // 50000 counts as -1794967296 and sorts below a small part.
            if (pick(WrappedArea(a.m_width, a.m_height), WrappedArea(b.m_width, b.m_height)))
                return true;
            break;
        case 7: if (pick(a.m_alpha, b.m_alpha)) return true; break;
        case 8: if (pick(a.m_z, b.m_z)) return true; break;
        case 9:
            // The short circuit makes this a red, green, blue order: (10, 20, 30) against (10, 25,
            // 0) ties on red, is decided by green as less, and blue is not looked at.
            if (pick(a.m_addR, b.m_addR) || pick(a.m_addG, b.m_addG) || pick(a.m_addB, b.m_addB))
                return true;
            break;
        case 10:
            if (pick(a.m_mulR, b.m_mulR) || pick(a.m_mulG, b.m_mulG) || pick(a.m_mulB, b.m_mulB))
                return true;
            break;
        default: return false;
    }
    // Ties go by part number.
    pick(a.m_number, b.m_number);
    return true;
}

}  // namespace

const std::string& GetKindName(std::int32_t kind) {
    static const char* const kNames[] = {"ﾎﾞﾀﾝ", "ﾁｪｯｸB", "縦ﾊﾞｰ", "横ﾊﾞｰ", "ﾃｷｽﾄB", "ﾘｽﾄB",
                                         "ｺﾝﾎﾞB", "MﾃｷｽﾄB", "ﾚｲｱｳﾄB", "ﾗｼﾞｵB", nullptr, "CG",
                                         "ﾙｰﾌﾟ", "ﾃｷｽﾄ", "横G", "縦G", "数字", "矩形判定",
                                         "構築", "CG判定", "ﾌﾗｯﾄ", "3Dﾚｲﾔ"};
    constexpr int count = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
    if (kind < 0 || kind >= count || !kNames[kind])
        return Unknown();
    return common::SJ(kNames[kind]);
}

const std::string& GetFilterName(std::int32_t filter) {
    static const char* const kNames[] = {"通常", "加算", "乗算", "ｽｸﾘｰﾝ"};
    if (filter < 0 || filter >= 4)
        return Unknown();
    return common::SJ(kNames[filter]);
}

const std::string& GetOriginName(std::int32_t origin) {
    static const char* const kNames[] = {"左上", "中上", "右上", "左中", "中中",
                                         "右中", "左下", "中下", "右下"};
    if (origin < 1 || origin > 9)
        return Unknown();
    return common::SJ(kNames[origin - 1]);
}

// The multiplication is done unsigned because signed overflow is undefined. The low 32 bits are
// the same either way, so negative sizes still work: -2 by 3 gives -6.
std::int32_t WrappedArea(std::int32_t width, std::int32_t height) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height));
}

const std::string& GetCaption(int caption) {
    if (caption < 0 || caption >= kCaptionCount)
        return common::SJ("");
    return common::SJ(kCaptions[caption].text);
}

// The -1 for an unknown caption must not be used as an index into the column flags; callers loop
// over valid captions.
int GetCaptionColumn(int caption) {
    return caption >= 0 && caption < kCaptionCount ? kCaptions[caption].column : -1;
}

// A click on the caption already sorted by flips the direction, and a click on another starts
// ascending. From state 1, caption 0 gives 0x80000001 and then 1 again, while caption 3 gives 8.
// Captions above 30 are refused since bit 31 holds the direction, and a negative caption leaves
// the state alone.
std::int32_t NextSortState(std::int32_t state, int caption) {
    if (caption < 0 || caption > 30)
        return state;
    const std::uint32_t bit = 1u << caption;
    const std::uint32_t current = static_cast<std::uint32_t>(state);
    if ((current & ~kSortDescending) == bit)
        return static_cast<std::int32_t>(current ^ kSortDescending);
    return static_cast<std::int32_t>(bit);
}

// Every field is padded to the byte length of its column's captions in kCaptions: " %10d" and "
// No" are both 11 bytes. Change a format and its caption together. The widths are minimums, so a
// longer value pushes the rest of the row to the right.
std::string CPartsListRow::GetText() const {
    const auto& shown = m_columns.m_show;
    std::string text;
    if (shown[0])
        text += common::FormatString(" %10d", m_number);
    if (shown[1])
        text += common::FormatString("%9s", GetKindName(m_kind).c_str());
    if (shown[2])
        text += common::FormatString("   (%5d,%5d)", m_x, m_y);
    if (shown[3])
        text += common::FormatString("   [%5d,%5d]%8d", m_width, m_height, WrappedArea(m_width, m_height));
    if (shown[4])
        text += common::FormatString("     %3d", m_alpha);
    if (shown[5])
        text += common::FormatString(" %10d", m_z);
    if (shown[6])
        text += common::FormatString("   [%3d,%3d,%3d]", m_addR, m_addG, m_addB);
    if (shown[7])
        text += common::FormatString("   [%3d,%3d,%3d]", m_mulR, m_mulG, m_mulB);
    if (shown[8])
        text += common::FormatString(" %5s", GetFilterName(m_filter).c_str());
    if (shown[9])
        text += common::FormatString(" %4s", Flag(m_passCursor).c_str());
    if (shown[10])
        text += common::FormatString(" %4s", Flag(m_click).c_str());
    if (shown[11])
        text += common::FormatString(" %4s", GetOriginName(m_origin).c_str());
    if (shown[12])
        text += common::FormatString(" %13d", m_linkOnCursor);
    if (shown[13])
        text += common::FormatString(" %7s", Flag(m_linkMessageWindow).c_str());
    if (shown[14])
        text += common::FormatString(" %11d", m_onCursorSound);
    if (shown[15])
        text += common::FormatString(" %11d", m_clickSound);
    if (shown[16])
        text += common::FormatString(" %10d", m_alphaClip);
    if (shown[17])
        text += common::FormatString(" %9s", Flag(m_hitPixel).c_str());
    if (shown[18]) {
        int xw = 0, xf = 0, yw = 0, yf = 0;
        SplitFixed(m_scaleX, xw, xf);
        SplitFixed(m_scaleY, yw, yf);
        text += common::FormatString("     [%2d.%04d,%2d.%04d]", xw, xf, yw, yf);
    }
    if (shown[19]) {
        int xw = 0, xf = 0, yw = 0, yf = 0, zw = 0, zf = 0;
        SplitFixed(m_rotateX, xw, xf);
        SplitFixed(m_rotateY, yw, yf);
        SplitFixed(m_rotateZ, zw, zf);
        text += common::FormatString("     [%4d.%04d,%4d.%04d,%4d.%04d]", xw, xf, yw, yf, zw, zf);
    }
    if (shown[20])
        text += common::FormatString("     %4d", m_skipRate);
    text += m_shown != 0 ? '1' : '0';
    return text;
}

// Clearing m_sortedValid makes the next Update sort again even if the sort state is unchanged,
// since the new rows come in the order of the numbers. BuildRows appends and adds to the counts,
// so without the clears both would pile up.
void CDPPartsListWindow::Rebuild(const std::vector<std::int32_t>& numbers) {
    m_sortedValid = false;
    m_rows.clear();
    m_shownCounts.clear();
    m_hiddenCounts.clear();
    BuildRows(numbers);
}

void CDPPartsListWindow::BuildRows(const std::vector<std::int32_t>& numbers) {
    ++m_rowsVersion;
    m_rows.reserve(m_rows.size() + numbers.size());
    for (const std::int32_t number : numbers) {
        // One look-up a part: thousands of rows.
        const partsengine::CPartValues part = CPartsEngineWrapper::GetPartValues(number);
        const std::int32_t kind = part.m_kind;
        const bool shown = part.m_shown;
        // Counting comes before the hide test, so the hidden map stays complete when hidden parts
        // make no row. The map starts a new kind at zero.
        ++(shown ? m_shownCounts : m_hiddenCounts)[kind];
        if (m_hideHidden && !shown)
            continue;

        CPartsListRow row;
        row.m_number = number;
        row.m_kind = kind;
        row.m_shown = shown ? 1 : 0;
        row.m_x = part.m_x;
        row.m_y = part.m_y;
        row.m_width = part.m_width;
        row.m_height = part.m_height;
        row.m_z = part.m_z;
        row.m_alpha = part.m_alpha;
        row.m_filter = part.m_filter;
        row.m_origin = part.m_origin;
        row.m_alphaClip = part.m_alphaClip;
        row.m_scaleX = part.m_scaleX;
        row.m_scaleY = part.m_scaleY;
        row.m_rotateX = part.m_rotateX;
        row.m_rotateY = part.m_rotateY;
        row.m_rotateZ = part.m_rotateZ;
        row.m_skipRate = part.m_speedFactor;
        row.m_addR = part.m_addColor[0];
        row.m_addG = part.m_addColor[1];
        row.m_addB = part.m_addColor[2];
        row.m_mulR = part.m_multiplyColor[0];
        row.m_mulG = part.m_multiplyColor[1];
        row.m_mulB = part.m_multiplyColor[2];
        const partsengine::CWidgetValues& widget = part.m_widget;
        row.m_passCursor = widget.m_passCursor;
        row.m_click = widget.m_click;
        row.m_onCursorSound = widget.m_onCursorSound;
        row.m_clickSound = widget.m_clickSound;
        row.m_hitPixel = widget.m_hitPixel;
        m_rows.push_back(row);
    }
}

void CDPPartsListWindow::SortRows(std::int32_t sortState) {
    ++m_rowsVersion;
    // What is left after removing the direction must be exactly one bit. The second test finds
    // extra ones: 8 & 7 is 0, while 6 & 5 is 4 and the rows stay as they are.
    const std::uint32_t bits = static_cast<std::uint32_t>(sortState) & ~kSortDescending;
    if (bits == 0 || (bits & (bits - 1)) != 0)
        return;
    // The bit's position is the caption again: state 8 gives caption 3, the Y key.
    const int caption = std::countr_zero(bits);
    bool less = false;
    CPartsListRow probe;
    // Comparing an empty row with itself only asks whether the caption has a key. Without one,
    // `less` would never be set, and the reversal below would still turn the rows round.
    if (!CompareBy(caption, probe, probe, less))
        return;  // no key: the order stands in both directions
    std::stable_sort(m_rows.begin(), m_rows.end(), [caption](const CPartsListRow& a, const CPartsListRow& b) {
        bool aLess = false;
        CompareBy(caption, a, b, aLess);
        return aLess;
    });
    // Descending is the ascending order turned round, ties included: parts 5 and 9 of the same
    // kind come out as 9, 5.
    if (static_cast<std::uint32_t>(sortState) & kSortDescending)
        std::reverse(m_rows.begin(), m_rows.end());
}

// Not const, because each visible row takes the current column set before its text is made. A
// first row outside the list or a row height of zero gives an empty result.
std::vector<std::string> CDPPartsListWindow::GetVisibleRowTexts(std::int32_t first, std::int32_t rowHeight,
                                                                std::int32_t clientHeight) {
    std::vector<std::string> texts;
    const std::int64_t rowCount = static_cast<std::int64_t>(m_rows.size());
    if (first < 0 || first >= rowCount || rowHeight <= 0)
        return texts;
    // The extra row covers a partly visible one at the bottom: height 100 with rows of 12 gives 8
    // + 1 = 9. A negative height ends at zero, and the next line stops at the end of the list.
    std::int64_t count = std::max<std::int64_t>(0, clientHeight / rowHeight + 1);
    count = std::min(count, rowCount - first);
    texts.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = first; i < first + count; ++i) {
        CPartsListRow& row = m_rows[static_cast<std::size_t>(i)];
        row.m_columns.Assign(m_listItem);
        texts.push_back(row.GetText());
    }
    return texts;
}

// Counts Shift-JIS bytes, which match the padded row widths. The default columns cover captions 0
// to 8 and come to 79.
std::int32_t CDPPartsListWindow::GetShownWidth(const CListItem& columns) {
    std::int32_t width = 0;
    for (int caption = 0; caption < kCaptionCount; ++caption) {
        if (columns.m_show[static_cast<std::size_t>(kCaptions[caption].column)])
            width += static_cast<std::int32_t>(GetCaption(caption).size());
    }
    return width;
}

// Defaults go in first, so an early return or an unreadable value leaves them standing. Only a
// stored 1 shows a column; any other number hides it. It changes the flags alone, so it has to run
// before the window is made, where OnCreate applies them to the header.
void CDPPartsListWindow::LoadSettings() {
    for (int column = 0; column < CListItem::kCount; ++column)
        m_listItem.m_show[static_cast<std::size_t>(column)] = column < kDefaultShownColumns;
    win32only::CRegistry registry;
    if (!registry.Open(kSettingsKey, win32only::CRegistry::kCurrentUser))
        return;
    for (int column = 0; column < CListItem::kCount; ++column) {
        std::uint32_t value = 0;
        if (registry.ReadDWORD(kColumnValueNames[column], value))
            m_listItem.m_show[static_cast<std::size_t>(column)] = value == 1;
    }
}

bool CDPPartsListWindow::SaveSettings() const {
    win32only::CRegistry registry;
    if (!registry.Create(kSettingsKey, win32only::CRegistry::kCurrentUser))
        return false;
    bool written = true;
    for (int column = 0; column < CListItem::kCount; ++column) {
        // The write stands left of the && so that one failed value does not keep the later columns
        // from being written.
        written = registry.WriteDWORD(kColumnValueNames[column],
                                      m_listItem.m_show[static_cast<std::size_t>(column)] ? 1u : 0u) &&
                  written;
    }
    return written;
}

// Looks up with find, since indexing would add an entry and cannot be used on a const map.
std::int32_t CDPPartsListWindow::CountOf(const std::map<std::int32_t, std::int32_t>& counts, std::int32_t kind) {
    const auto found = counts.find(kind);
    return found == counts.end() ? 0 : found->second;
}

}  // namespace dpparts
