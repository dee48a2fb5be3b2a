/*
 * Runs the list's window: messages only record what happened, and Update does the work. A click
 * sets the sort state or the row position, and the next Update rebuilds if the source changed,
 * sorts if needed, remakes the visible texts and draws. Resizing and scrolling call Update
 * directly, the other calls come from the parts page.
 */
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "tools/parts_inspector/parts_list.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

CDPPartsListWindow::CDPPartsListWindow(std::string className)
    : CHeaderPane(std::move(className), 0) {}

// Destroy is called here because virtual calls still reach this class's overrides, which they no
// longer do in a base destructor.
CDPPartsListWindow::~CDPPartsListWindow() { Destroy(); }

// The header finds its items by caption text, so the texts must differ from one another.
void CDPPartsListWindow::SetListItem(const CListItem& columns) {
    m_listItem.Assign(columns);
    for (int caption = 0; caption < kCaptionCount; ++caption) {
        m_header.SetItemShown(GetCaption(caption),
                              m_listItem.m_show[static_cast<std::size_t>(GetCaptionColumn(caption))]);
    }
}

void CDPPartsListWindow::OnCreate(platform::WindowHandle window) {
    CreatePane(window, kMargin, kFontSize);
    for (int caption = 0; caption < kCaptionCount; ++caption)
        m_header.AddItem(GetCaption(caption));
    // Has to follow the AddItem calls: it applies the flags loaded earlier to items that now
    // exist.
    SetListItem(m_listItem);
}

void CDPPartsListWindow::OnSize(int width, int height) {
    // The vertical page is in whole rows, the horizontal one in pixels: a height of 292 gives (292
    // - 24) / 12 = 22 rows.
    m_vBar.m_page = (height - kHeaderHeight) / kFontSize;
    m_hBar.m_page = width;
    m_vBar.Apply();
    m_hBar.Apply();
    m_view.Resize(GetHandle(), width, height - kHeaderHeight);
    m_header.Resize(GetHandle(), width, kHeaderHeight);
    Update();
}

void CDPPartsListWindow::OnPaint(platform::WindowHandle window) {
    PaintPane(window, kHeaderHeight);
}

void CDPPartsListWindow::OnScrolled() {
    Update();
}

void CDPPartsListWindow::OnDestroying() {
    SaveSettings();
}

void CDPPartsListWindow::OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) {
    // Marks this pane as the one the mouse wheel scrolls.
    if (m_activeChild)
        *m_activeChild = this;
    m_mouse.On(window, msg::kLButtonDown, second);
    const int caption = m_header.HitTest(m_hBar.GetPos(), m_mouse.m_x, m_mouse.m_y);
    if (caption >= 0)
        m_sortState = NextSortState(m_sortState, caption);
    // Measured from the first row, so a click in the header comes out negative: 10 becomes -14.
    m_view.m_clickY = m_mouse.m_y - kHeaderHeight;
}

void CDPPartsListWindow::Update() {
    // The flag is read but not cleared, because the tree reads it later in the same tick.
    if (m_source && m_source->m_changed) {
        const std::vector<std::int32_t> numbers = m_source->m_partNumbers.m_partNumbers;
        Rebuild(numbers);
        m_vBar.m_count = static_cast<int>(m_rows.size()) + 1;
        m_vBar.Apply();
        // A byte counts as half the font size: the default columns give (79 + 2) * 6 = 486 pixels.
        m_hBar.m_count = (GetShownWidth(m_listItem) + 2) * (kFontSize / 2);
        m_hBar.Apply();
    }
    // Rows change only at a rebuild, and ties go by part number: an order
    // sorted by the same caption in the same direction stays as it is.
    if (!m_sortedValid || m_sortedState != m_sortState) {
        SortRows(m_sortState);
        m_sortedState = m_sortState;
        m_sortedValid = true;
    }

    pw::Rect client{};
    const platform::WindowHandle window = GetHandle();
    if (window == platform::kNoWindow || !pw::GetClientRect(window, client))
        return;
    const int first = m_vBar.GetPos();
    const std::int32_t height = client.bottom - client.top;
    // Rows change only at a rebuild or a sort: the texts made from the same
    // rows in the same columns stand.
    if (!m_visibleKept || m_visibleVersion != m_rowsVersion || m_visibleFirst != first ||
        m_visibleHeight != height || !(m_visibleColumns == m_listItem) || m_visibleRowsData != m_rows.data() ||
        m_visibleRowCount != m_rows.size()) {
        m_visibleTexts = GetVisibleRowTexts(first, kFontSize, height);
        // Kept parallel to the texts, entry for entry, since the view selects by these numbers.
        m_visibleNumbers.clear();
        for (std::size_t i = 0; i < m_visibleTexts.size(); ++i)
            m_visibleNumbers.push_back(m_rows[static_cast<std::size_t>(first) + i].m_number);
        m_visibleVersion = m_rowsVersion;
        m_visibleFirst = first;
        m_visibleHeight = height;
        m_visibleColumns = m_listItem;
        m_visibleRowsData = m_rows.data();
        m_visibleRowCount = m_rows.size();
        m_visibleKept = true;
    }
    const int scrollX = m_hBar.GetPos();
    m_view.Draw(m_visibleTexts, scrollX, m_mouse.m_y - kHeaderHeight, m_mouse.TakeButtonDown(), &m_visibleNumbers);
    // Drawn into a variable first, so the header is drawn whether or not the rows changed.
    const bool header = m_header.Draw(scrollX, m_mouse.m_inside, m_mouse.m_x, m_mouse.m_y);
    // An unchanged list leaves the window's picture as it is.
    if (header || m_view.Painted())
        pw::InvalidateWindow(window);
}

}  // namespace dpparts
