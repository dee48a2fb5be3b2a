/*
 * Turns the sprite engine's records into text rows and draws them under a header whose captions
 * set the sort order. Update is the centre: on a pulse it reads the numbers, filters them and
 * rebuilds m_rows, then it sorts, picks the rows in view and hands their texts and numbers to the
 * view. Scrolling and resizing end in Update too, while a click only records a sort state and a
 * position for the next run. GetMemoryText builds its own rows, so the hide filter does not change
 * its totals.
 */
#include "tools/parts_inspector/sprite_list.h"

#include <algorithm>
#include <bit>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/sprite.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "tools/parts_inspector/inspector_settings.h"
#include "tools/parts_inspector/parts_engine_wrapper.h"
#include "tools/parts_inspector/parts_list.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

namespace {

// The number stored under this name follows m_hideHidden: 1 leaves hidden sprites out of the list.
constexpr const char* kHideValue = "CDPSpriteListWindowIsShowVisibleItem";

// The index is the caption number that Compare and the bits of the sort state use, so the order
// must match Compare's cases. The padding sets the column widths in Shift-JIS bytes, 12 + 8 + 6 +
// 8 + 6 + 4 + 11 + 6 + 5 + 5 = 71, which must agree with kExtent and the format in GetText.
constexpr const char* kCaptions[CDPSpriteListWindow::kCaptionCount] = {
    "          No", " (    X,", "    Y)", " [  幅 x", " 高  ]", "  α", "          Z", "  ﾌｨﾙﾀ", " 統合", " AMap",
};

const std::string& FilterName(std::int32_t filter) {
    switch (filter) {
        case 0:
            return common::SJ("通常");
        case 1:
            return common::SJ("加算");
        case 2:
            return common::SJ("乗算");
        case 3:
            return common::SJ("ｽｸﾘｰﾝ");
        default:
            return common::SJ("???");
    }
}

const std::string& Mark(bool set) { return common::SJ(set ? "○" : "×"); }

// The sort key of a caption: -1, 0 or 1.
int Compare(int caption, const CSpriteListRow& a, const CSpriteListRow& b) {
    // Needs only <, which also orders the two bool columns: false comes before true.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (caption) {
        case 0: return order(a.m_number, b.m_number);
        case 1: return order(a.m_x, b.m_x);
        case 2: return order(a.m_y, b.m_y);
        case 3: return order(a.m_width, b.m_width);
        case 4: return order(a.m_height, b.m_height);
        case 5: return order(a.m_alpha, b.m_alpha);
        case 6: return order(a.m_z, b.m_z);
        case 7: return order(a.m_filter, b.m_filter);
        case 8: return order(a.m_combined, b.m_combined);
        default: return order(a.m_alphaMap, b.m_alphaMap);
    }
}

}  // namespace

std::string CSpriteListRow::GetText() const {
    // The widths are minimums: an x of 123456 takes six places instead of five and moves the rest
    // of its row one place right.
    return common::FormatString("  %10d (%5d,%5d) [%5dx%5d] %3d %10d %5s %4s %4s%d", m_number, m_x, m_y, m_width,
                                m_height, m_alpha, m_z, FilterName(m_filter).c_str(), Mark(m_combined).c_str(),
                                Mark(m_alphaMap).c_str(), m_shown);
}

std::uint32_t RoundUpToPowerOfTwo(std::uint32_t v) {
    // std::bit_ceil(0) is 1, which would give an empty sprite a texture size.
    if (v == 0)
        return 0;
    // std::bit_ceil is undefined when the result does not fit, so values above 2^31 give 0. Below
    // that, 120 gives 128 and 128 stays 128.
    return v > 0x80000000u ? 0 : std::bit_ceil(v);
}

const std::string& CDPSpriteListWindow::GetCaption(int caption) {
    return common::SJ(kCaptions[std::clamp(caption, 0, kCaptionCount - 1)]);
}

CDPSpriteListWindow::CDPSpriteListWindow(std::string className)
    : CHeaderPane(std::move(className), 0) {}

// Called here because virtual calls from the base destructor no longer reach this class, so
// OnDestroying could not save the setting from there.
CDPSpriteListWindow::~CDPSpriteListWindow() { Destroy(); }

void CDPSpriteListWindow::OnCreate(platform::WindowHandle window) {
    CreatePane(window, kMargin, kFontSize);
    // Counted in pixels, like the horizontal page in OnSize: half the font size per byte, so (71 +
    // 2) * 6 = 438.
    m_hBar.m_count = (kExtent + 2) * (kFontSize / 2);
    m_hBar.Apply();
    for (int caption = 0; caption < kCaptionCount; ++caption)
        m_header.AddItem(GetCaption(caption));
    // The window stand-in sends no size message at creation.
    pw::Rect client{};
    // Comes last because OnSize ends in Update, which draws with the captions and scroll bars set
    // up above.
    if (pw::GetClientRect(window, client))
        OnSize(client.right, client.bottom);
}

void CDPSpriteListWindow::OnSize(int width, int height) {
    // The vertical bar counts rows, the horizontal one pixels: a height of 292 gives (292 - 24) /
    // 12 = 22 rows.
    m_vBar.m_page = (height - kHeaderHeight) / kFontSize;
    m_hBar.m_page = width;
    m_vBar.Apply();
    m_hBar.Apply();
    m_view.Resize(GetHandle(), width, height - kHeaderHeight);
    m_header.Resize(GetHandle(), width, kHeaderHeight);
    Update();
}

void CDPSpriteListWindow::OnPaint(platform::WindowHandle window) {
    PaintPane(window, kHeaderHeight);
}

void CDPSpriteListWindow::OnScrolled() {
    Update();
}

void CDPSpriteListWindow::OnDestroying() {
    SaveSettings();
}

void CDPSpriteListWindow::OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) {
    // The slot belongs to the owner and may be unset. Once it points here, the sprite page's
    // OnMouseWheel scrolls this list.
    if (m_activeChild)
        *m_activeChild = this;
    m_mouse.On(window, msg::kLButtonDown, second);
    const int caption = m_header.HitTest(m_hBar.GetPos(), m_mouse.m_x, m_mouse.m_y);
    // Only the state changes here; the next Update reorders the rows.
    if (caption >= 0)
        m_sortState = NextSortState(m_sortState, caption);
    // The view counts from below the header: a press at 30 becomes 6, one on a caption becomes
    // negative.
    m_view.m_clickY = m_mouse.m_y - kHeaderHeight;
}

std::vector<CSpriteListRow> CDPSpriteListWindow::BuildRows(const std::vector<std::int32_t>& numbers) {
    std::vector<CSpriteListRow> rows;
    rows.reserve(numbers.size());
    for (const std::int32_t number : numbers) {
        CSpriteListRow row;
        row.m_number = number;
        // Without a record the row is still pushed, so rows[i] belongs to numbers[i] in either
        // case.
        if (const chipmunk::CSprite* sprite = CSpriteEngine::Find(number)) {
            row.m_shown = sprite->m_shown ? 1 : 0;
            row.m_x = TruncateToInt(sprite->m_x);
            row.m_y = TruncateToInt(sprite->m_y);
            row.m_z = sprite->m_depth;
            row.m_width = sprite->m_width;
            row.m_height = sprite->m_height;
            row.m_alpha = sprite->m_alpha;
            row.m_filter = sprite->m_drawFilter;
            row.m_alphaMap = sprite->m_surface && sprite->m_surface->HasAlpha();
        }
        rows.push_back(row);
    }
    return rows;
}

void CDPSpriteListWindow::SortRows(std::int32_t sortState) {
    const std::uint32_t bits = static_cast<std::uint32_t>(sortState) & ~kSortDescending;
    // One bit per caption, so 64 (bit 6) sorts by Z. No bit or several bits leave the rows in
    // their present order.
    if (bits == 0 || (bits & (bits - 1)) != 0)
        return;
    const int caption = std::countr_zero(bits);
    if (caption >= kCaptionCount)
        return;
    std::stable_sort(m_rows.begin(), m_rows.end(), [caption](const CSpriteListRow& a, const CSpriteListRow& b) {
        const int order = Compare(caption, a, b);
        // Equal keys fall back to the sprite number, so repeated sorting on every tick does not
        // shuffle them.
        return order != 0 ? order < 0 : a.m_number < b.m_number;
    });
    // Reversing turns the ties round as well: alphas 255, 128, 255 of sprites 1, 2, 3 sort to 2,
    // 1, 3 and come out as 3, 1, 2.
    if (static_cast<std::uint32_t>(sortState) & kSortDescending)
        std::reverse(m_rows.begin(), m_rows.end());
}

std::vector<std::string> CDPSpriteListWindow::GetVisibleRowTexts(std::int32_t first, std::int32_t rowHeight,
                                                                 std::int32_t clientHeight) const {
    std::vector<std::string> texts;
    const std::int64_t rowCount = static_cast<std::int64_t>(m_rows.size());
    // Also keeps a row height of 0 away from the division below.
    if (first < 0 || first >= rowCount || rowHeight <= 0)
        return texts;
    // One more than the whole rows, for a row cut off at the bottom: 292 / 12 + 1 = 25. The next
    // line limits this to the rows left from `first` on.
    std::int64_t count = std::max<std::int64_t>(0, clientHeight / rowHeight + 1);
    count = std::min(count, rowCount - first);
    for (std::int64_t i = first; i < first + count; ++i)
        texts.push_back(m_rows[static_cast<std::size_t>(i)].GetText());
    return texts;
}

void CDPSpriteListWindow::Update() {
    if (m_pulse && *m_pulse) {
        std::vector<std::int32_t> numbers;
        // Leaves the whole refresh undone: rows, texts and picture stay as they were.
        if (!CSpriteEngine::GetNumbers(numbers))
            return;
        // An empty list empties the rows too: rows of sprites that are gone
        // are not kept.
        std::vector<std::int32_t> kept;
        for (const std::int32_t number : numbers) {
            if (!m_hideHidden || CSpriteEngine::IsSpriteShown(number))
                kept.push_back(number);
        }
        if (m_sprites)
            m_sprites->m_numbers = kept;
        m_rows = BuildRows(kept);
        // One more than the rows, so an empty list still counts 1.
        m_vBar.m_count = static_cast<int>(kept.size()) + 1;
        m_vBar.Apply();
    }
    // Outside the pulse branch, so a click on a caption takes effect without waiting for a
    // rebuild.
    SortRows(m_sortState);

    pw::Rect client{};
    const platform::WindowHandle window = GetHandle();
    if (window == platform::kNoWindow || !pw::GetClientRect(window, client))
        return;
    const int first = m_vBar.GetPos();
    m_visibleTexts = GetVisibleRowTexts(first, kFontSize, client.bottom - client.top);
    m_visibleNumbers.clear();
    // Keeps m_visibleNumbers parallel to m_visibleTexts. The index holds because a text exists
    // only for a row inside m_rows; a bad `first` gives no texts and the loop does not run.
    for (std::size_t i = 0; i < m_visibleTexts.size(); ++i)
        m_visibleNumbers.push_back(m_rows[static_cast<std::size_t>(first) + i].m_number);
    const int scrollX = m_hBar.GetPos();
    m_view.Draw(m_visibleTexts, scrollX, m_mouse.m_y - kHeaderHeight, m_mouse.TakeButtonDown(), &m_visibleNumbers);
    const bool header = m_header.Draw(scrollX, m_mouse.m_inside, m_mouse.m_x, m_mouse.m_y);
    // An unchanged list leaves the window's picture as it is.
    if (header || m_view.Painted())
        pw::InvalidateWindow(window);
}

void CDPSpriteListWindow::MarkPartSprites(std::int32_t part) {
    std::vector<std::int32_t> marked;
    for (std::int32_t state = 1; state <= 3; ++state) {
        std::vector<int> numbers;
        CPartsEngineWrapper::GetSpriteNumbers(part, state, numbers);
        marked.insert(marked.end(), numbers.begin(), numbers.end());
    }
    // Replaces the whole set, so marks of the part chosen before go away. A number found in two
    // states is simply in it twice.
    m_view.m_markedNumbers = std::move(marked);
}

void CDPSpriteListWindow::GetMemoryText(std::string& out) const {
    std::vector<std::int32_t> numbers;
    if (!CSpriteEngine::GetNumbers(numbers) || numbers.empty())
        return;
    const std::vector<CSpriteListRow> rows = BuildRows(numbers);
    int shown = 0;
    float surfaceBytes = 0.0f;
    float textureBytes = 0.0f;
    for (const CSpriteListRow& row : rows) {
        if (row.m_shown != 0)
            ++shown;
        surfaceBytes += static_cast<float>(WrappedArea(row.m_width, row.m_height) * 4LL);
        if (!row.m_combined && row.m_shown == 1) {
            // A negative size becomes 0 before the cast, which would otherwise make it a huge
            // unsigned value. A shown sprite of 120 by 60 counts as 128 * 64 * 4 = 32768 bytes, or
            // 32 KB.
            const std::uint64_t w = RoundUpToPowerOfTwo(static_cast<std::uint32_t>(std::max(row.m_width, 0)));
            const std::uint64_t h = RoundUpToPowerOfTwo(static_cast<std::uint32_t>(std::max(row.m_height, 0)));
            textureBytes += static_cast<float>(w * h * 4);
        }
    }
    const float kilo = 1.0f / 1024.0f;
    out += common::FormatString(
        common::SJ(" 表示数/総数 = %d / %d SurfaceMem : %f KB DXPartsMem + DXCombineMem = DXMem : %f + %f = %f KB")
            .c_str(),
        shown, static_cast<int>(rows.size()), static_cast<double>(surfaceBytes * kilo),
        static_cast<double>(textureBytes * kilo), 0.0, static_cast<double>(textureBytes * kilo));
}

void CDPSpriteListWindow::LoadSettings() {
    std::uint32_t value = 0;
    // A missing value, or one other than 1, shows all sprites.
    m_hideHidden = ReadSetting(kHideValue, value) && value == 1;
}

void CDPSpriteListWindow::SaveSettings() const { WriteSetting(kHideValue, m_hideHidden ? 1u : 0u); }

}  // namespace dpparts
