/*
 * Lays panes out in a grid separated by draggable bars, with a cross bar wherever a vertical and a
 * horizontal one meet. The windows' own rectangles are the layout state: each step reads them back
 * and moves the neighbours to fit. Create makes the bars, SetWindow fills the cells, and Resize
 * lets the last column and row take up a new size. Update is to be called repeatedly; it compares
 * the shared drag flags with their previous values to start, follow and finish a drag.
 */
#include "tools/inspector_kit/split_window.h"

#include <algorithm>

#include "foundation/text/string_functions.h"

namespace inspectorkit {
namespace {

namespace pw = platform::window;

constexpr std::uint32_t kBarStyle = pw::style::kChild | pw::style::kVisible;

}  // namespace

CSplitWindow::~CSplitWindow() {
    DestroyBorders();
}

// Closes each bar's window while its object still exists, then frees the objects. With no bars it
// does nothing, so the first Create and the destructor can both call it. The panes are not
// touched, as the grid does not own them.
void CSplitWindow::DestroyBorders() {
    for (auto& column : m_crossBorders)
        for (auto& cross : column)
            cross->Destroy();
    for (auto& bar : m_heightBorders)
        bar->Destroy();
    for (auto& bar : m_widthBorders)
        bar->Destroy();
    m_crossBorders.clear();
    m_heightBorders.clear();
    m_widthBorders.clear();
}

void CSplitWindow::Create(const std::string& name, WindowHandle parent, InstanceHandle instance, int columns,
                          int rows, int barWidth, std::uint32_t colour, KitFlavour flavour) {
    // Made again, it starts over with bars of its own.
    DestroyBorders();
    // Cleared along with the bars, so that Update does not carry on a drag of a bar that is gone.
    m_dragging = false;
    m_previousDragging = false;
    m_released = false;
    m_name = name;
    m_barWidth = barWidth;
    m_instance = instance;
    m_parent = parent;
    m_colour = colour;
    // A negative count would turn into a huge size in the conversion below. Zero leaves an empty
    // grid without bars.
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    // Indexed as column, then row; each cell starts as null until SetWindow fills it.
    m_grid.assign(static_cast<std::size_t>(columns), std::vector<CWindow*>(static_cast<std::size_t>(rows)));
    // Red is in the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255.
    const int red = static_cast<int>(colour & 0xFF);
    const int green = static_cast<int>((colour >> 8) & 0xFF);
    const int blue = static_cast<int>((colour >> 16) & 0xFF);
    // Attach comes before Create, so a bar has its thickness, colour and the addresses of the
    // shared drag flags by the time its window is made.
    const auto make = [&](CSplitWindowBorder& bar, int x, int y, int w, int h) {
        bar.Attach(&m_released, &m_dragging, barWidth, red, green, blue, flavour);
        bar.Create(w, h, bar.GetClassName(), kBarStyle, x, y, parent, 0, instance);
    };
    // Bars stand only between columns, one fewer than there are columns: 3 columns by 2 rows make
    // two vertical bars, one horizontal and two crosses. Straight bars start with length 0 and get
    // their real length in ResizeBorders.
    for (int i = 0; i + 1 < columns; ++i) {
        m_widthBorders.push_back(std::make_unique<CSplitWindowBorderWidthTuning>(
            common::FormatString("%s_x_%d", name.c_str(), i)));
        make(*m_widthBorders.back(), barWidth * i, 0, barWidth, 0);
    }
    for (int j = 0; j + 1 < rows; ++j) {
        m_heightBorders.push_back(std::make_unique<CSplitWindowBorderHeightTuning>(
            common::FormatString("%s_y_%d", name.c_str(), j)));
        make(*m_heightBorders.back(), 0, barWidth * j, 0, barWidth);
    }
    // Indexed like the straight bars: cross [i][j] belongs to vertical bar i and horizontal bar j.
    // Placing and dragging rely on this match.
    for (int i = 0; i + 1 < columns; ++i) {
        m_crossBorders.emplace_back();
        for (int j = 0; j + 1 < rows; ++j) {
            m_crossBorders.back().push_back(std::make_unique<CSplitWindowBorderCrossTuning>(
                common::FormatString("%s_c_%d_%d", name.c_str(), i, j)));
            make(*m_crossBorders.back().back(), barWidth * i, barWidth * j, barWidth, barWidth);
        }
    }
}

pw::Rect CSplitWindow::RectOf(WindowHandle window) {
    pw::Rect rect;
    CWindow::GetNormalRect(window, rect);
    return rect;
}

// An empty cell yields a default rectangle, so callers may pass a grid entry unchecked.
pw::Rect CSplitWindow::RectOf(const CWindow* window) {
    return window ? RectOf(window->GetHandle()) : pw::Rect{};
}

CSplitWindowBorder* CSplitWindow::GetWidthBorder(int i) const {
    return i >= 0 && i < static_cast<int>(m_widthBorders.size()) ? m_widthBorders[i].get() : nullptr;
}

CSplitWindowBorder* CSplitWindow::GetHeightBorder(int j) const {
    return j >= 0 && j < static_cast<int>(m_heightBorders.size()) ? m_heightBorders[j].get() : nullptr;
}

CSplitWindowBorder* CSplitWindow::GetCrossBorder(int i, int j) const {
    // The outer index is tested first, because the last test already reads m_crossBorders[i].
    if (i < 0 || i >= static_cast<int>(m_crossBorders.size()) || j < 0 ||
        j >= static_cast<int>(m_crossBorders[i].size()))
        return nullptr;
    return m_crossBorders[i][j].get();
}

// Stores the pointer without taking ownership, so the pane must outlive its place in the grid.
// Null empties the cell and counts as success; an index outside the grid is refused.
bool CSplitWindow::SetWindow(CWindow* window, int column, int row) {
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount())
        return false;
    m_grid[column][row] = window;
    if (!window)
        return true;
    const WindowHandle handle = window->GetHandle();
    if (column > 0) {
        // The pane's present left edge counts as an offset from the bar's far side: a pane at 0
        // behind a bar at 0 of thickness 4 moves to 4.
        const pw::Rect own = RectOf(handle);
        const pw::Rect bar = RectOf(m_widthBorders[column - 1]->GetHandle());
        pw::MoveWindow(handle, own.left + bar.left + m_barWidth, own.top, own.Width(), own.Height());
    }
    if (row > 0) {
        // Read again, since the column step may have moved the pane; an older rectangle would undo
        // that shift.
        const pw::Rect own = RectOf(handle);
        const pw::Rect bar = RectOf(m_heightBorders[row - 1]->GetHandle());
        pw::MoveWindow(handle, own.left, own.top + bar.top + m_barWidth, own.Width(), own.Height());
    }
    return true;
}

bool CSplitWindow::SetWindow(CWindow* window, int row) {
    if (row < 0 || row >= GetRowCount())
        return false;
    return SetWindow(window, 0, row);
}

// The right edge of the last column's top pane stands for the width of the whole grid; 0 when that
// cell is empty.
int CSplitWindow::ContentWidth() const {
    if (m_grid.empty() || m_grid.back().empty() || !m_grid.back()[0])
        return 0;
    return RectOf(m_grid.back()[0]).right;
}

// The bottom edge of the first column's last pane stands for the height of the whole grid; 0 when
// that cell is empty.
int CSplitWindow::ContentHeight() const {
    if (m_grid.empty() || m_grid[0].empty() || !m_grid[0].back())
        return 0;
    return RectOf(m_grid[0].back()).bottom;
}

// Gives every pane of the column the width, then lines the column up behind its left neighbour.
// Columns further right are not shifted, so the caller has to keep the total consistent or resize
// the last column.
void CSplitWindow::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount())
        return;
    for (CWindow* pane : m_grid[column]) {
        if (!pane)
            continue;
        const pw::Rect rect = RectOf(pane);
        pw::MoveWindow(pane->GetHandle(), rect.left, rect.top, width, rect.Height());
    }
    PlaceColumn(column);
}

void CSplitWindow::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount())
        return;
    for (auto& column : m_grid) {
        CWindow* pane = column[row];
        if (!pane)
            continue;
        const pw::Rect rect = RectOf(pane);
        pw::MoveWindow(pane->GetHandle(), rect.left, rect.top, rect.Width(), height);
    }
    PlaceRow(row);
}

// Takes its position from the right edge of the previous column's top pane, so that column must
// already have its final width. The bar between them, its crosses and then the panes follow.
void CSplitWindow::PlaceColumn(int column) {
    if (column < 0 || column >= GetColumnCount())
        return;
    int x = 0;
    if (column > 0) {
        x = RectOf(m_grid[column - 1][0]).right;
        CSplitWindowBorder& bar = *m_widthBorders[column - 1];
        const pw::Rect barRect = RectOf(bar.GetHandle());
        pw::MoveWindow(bar.GetHandle(), x, 0, barRect.Width(), barRect.Height());
        // Crosses take only the new x here; their y belongs to PlaceRow.
        for (auto& cross : m_crossBorders[column - 1]) {
            const pw::Rect r = RectOf(cross->GetHandle());
            pw::MoveWindow(cross->GetHandle(), x, r.top, r.Width(), r.Height());
        }
        x += m_barWidth;
    }
    for (CWindow* pane : m_grid[column]) {
        if (!pane)
            continue;
        const pw::Rect r = RectOf(pane);
        pw::MoveWindow(pane->GetHandle(), x, r.top, r.Width(), r.Height());
    }
}

// The vertical counterpart of PlaceColumn: the first column's pane in the row above sets the
// position, and that row must be final first.
void CSplitWindow::PlaceRow(int row) {
    if (row < 0 || row >= GetRowCount())
        return;
    int y = 0;
    if (row > 0) {
        y = RectOf(m_grid[0][row - 1]).bottom;
        CSplitWindowBorder& bar = *m_heightBorders[row - 1];
        const pw::Rect barRect = RectOf(bar.GetHandle());
        pw::MoveWindow(bar.GetHandle(), 0, y, barRect.Width(), barRect.Height());
        // Each column of crosses has one on this bar, at index row - 1; it keeps its x and takes
        // the new y.
        for (auto& column : m_crossBorders) {
            CSplitWindowBorderCrossTuning& cross = *column[row - 1];
            const pw::Rect r = RectOf(cross.GetHandle());
            pw::MoveWindow(cross.GetHandle(), r.left, y, r.Width(), r.Height());
        }
        y += m_barWidth;
    }
    for (auto& column : m_grid) {
        CWindow* pane = column[row];
        if (!pane)
            continue;
        const pw::Rect r = RectOf(pane);
        pw::MoveWindow(pane->GetHandle(), r.left, y, r.Width(), r.Height());
    }
}

// Stretches the straight bars over the whole content and puts each cross where its two bars meet.
// It needs final pane sizes, so Resize calls it last. A drag keeps the outer size and does without
// it.
void CSplitWindow::ResizeBorders() {
    const int width = ContentWidth();
    const int height = ContentHeight();
    for (auto& bar : m_widthBorders) {
        const pw::Rect r = RectOf(bar->GetHandle());
        pw::MoveWindow(bar->GetHandle(), r.left, r.top, m_barWidth, height);
    }
    for (auto& bar : m_heightBorders) {
        const pw::Rect r = RectOf(bar->GetHandle());
        pw::MoveWindow(bar->GetHandle(), r.left, r.top, width, m_barWidth);
    }
    for (std::size_t i = 0; i < m_crossBorders.size(); ++i)
        for (std::size_t j = 0; j < m_crossBorders[i].size(); ++j) {
            const pw::Rect r = RectOf(m_crossBorders[i][j]->GetHandle());
            pw::MoveWindow(m_crossBorders[i][j]->GetHandle(), RectOf(m_widthBorders[i]->GetHandle()).left,
                           RectOf(m_heightBorders[j]->GetHandle()).top, r.Width(), r.Height());
        }
}

void CSplitWindow::Resize(int width, int height) {
    // The total size is measured on the last column's top pane and the first column's bottom pane;
    // without either there is nothing to calculate from.
    if (m_grid.empty() || m_grid.back().empty() || !m_grid.back()[0] || !m_grid[0].back())
        return;
    const pw::Rect last = RectOf(m_grid.back()[0]);
    // The last column absorbs the whole difference: a pane from 104 to 204 with a new total of 300
    // gets 100 + 300 - 204 = 196 and ends at 300.
    int newWidth = last.Width() + width - ContentWidth();
    if (width < last.left + m_minPaneWidth)
        newWidth = last.left + m_minPaneWidth;
    const pw::Rect bottom = RectOf(m_grid[0].back());
    int newHeight = bottom.Height() + height - ContentHeight();
    if (height < bottom.top + m_minPaneHeight)
        newHeight = bottom.top + m_minPaneHeight;
    SetColumnWidth(GetColumnCount() - 1, newWidth);
    SetRowHeight(GetRowCount() - 1, newHeight);
    ResizeBorders();
}

// Finds the grabbed vertical bar and fixes how far it may travel before any movement is applied.
// An index other than -1 means a bar has been chosen already.
void CSplitWindow::BeginWidthDrag() {
    if (m_widthIndex != -1)
        return;
    const int count = static_cast<int>(m_widthBorders.size());
    for (int i = 0; i < count; ++i) {
        if (!m_widthBorders[i]->IsGrabbed())
            continue;
        m_widthIndex = i;
        const int next = i + 1 < count ? RectOf(m_widthBorders[i + 1]->GetHandle()).left : ContentWidth();
        // The limits leave the minimum width on both sides. With content 204, thickness 4, a
        // minimum of 20 and a single bar, x may run from 20 to 180; at 180 the right pane keeps
        // exactly 20.
        m_maxX = next - m_barWidth - m_minPaneWidth;
        m_minX = (i > 0 ? RectOf(m_widthBorders[i - 1]->GetHandle()).right : 0) + m_minPaneWidth;
        m_dragX = RectOf(m_widthBorders[i]->GetHandle()).left;
        return;
    }
}

// The same search and limits for horizontal bars, measured along y.
void CSplitWindow::BeginHeightDrag() {
    if (m_heightIndex != -1)
        return;
    const int count = static_cast<int>(m_heightBorders.size());
    for (int j = 0; j < count; ++j) {
        if (!m_heightBorders[j]->IsGrabbed())
            continue;
        m_heightIndex = j;
        const int next = j + 1 < count ? RectOf(m_heightBorders[j + 1]->GetHandle()).top : ContentHeight();
        m_maxY = next - m_barWidth - m_minPaneHeight;
        m_minY = (j > 0 ? RectOf(m_heightBorders[j - 1]->GetHandle()).bottom : 0) + m_minPaneHeight;
        m_dragY = RectOf(m_heightBorders[j]->GetHandle()).top;
        return;
    }
}

// Runs after the two straight searches and gives way if either found a bar. A grabbed cross sets
// both indices and both pairs of limits, so the two move functions then act together.
void CSplitWindow::BeginCrossDrag() {
    if (m_widthIndex != -1 || m_heightIndex != -1)
        return;
    for (std::size_t i = 0; i < m_crossBorders.size(); ++i)
        for (std::size_t j = 0; j < m_crossBorders[i].size(); ++j) {
            if (!m_crossBorders[i][j]->IsGrabbed())
                continue;
            const int wi = static_cast<int>(i);
            const int hj = static_cast<int>(j);
            const int columnsBars = static_cast<int>(m_widthBorders.size());
            const int rowBars = static_cast<int>(m_heightBorders.size());
            const int nextY =
                hj + 1 < rowBars ? RectOf(m_heightBorders[hj + 1]->GetHandle()).top : ContentHeight();
            m_maxY = nextY - m_barWidth - m_minPaneHeight;
            m_minY = (hj > 0 ? RectOf(m_heightBorders[hj - 1]->GetHandle()).bottom : 0) + m_minPaneHeight;
            const int nextX =
                wi + 1 < columnsBars ? RectOf(m_widthBorders[wi + 1]->GetHandle()).left : ContentWidth();
            m_maxX = nextX - m_barWidth - m_minPaneWidth;
            m_minX = (wi > 0 ? RectOf(m_widthBorders[wi - 1]->GetHandle()).right : 0) + m_minPaneWidth;
            m_widthIndex = wi;
            m_heightIndex = hj;
            m_dragX = RectOf(m_widthBorders[wi]->GetHandle()).left;
            m_dragY = RectOf(m_heightBorders[hj]->GetHandle()).top;
            return;
        }
}

// Shares the space between the neighbouring bars anew, with the bar's left edge at x. No active
// vertical bar counts as success. With thickness 4 and content 204, x = 120 gives widths 120 and
// 204 - 4 - 120 = 80, so the outer edge stays at 204.
bool CSplitWindow::MoveWidthBorder(int x) {
    const int i = m_widthIndex;
    if (i < 0 || i >= static_cast<int>(m_widthBorders.size()))
        return true;
    const int count = static_cast<int>(m_widthBorders.size());
    const int b = i + 1 < count ? RectOf(m_widthBorders[i + 1]->GetHandle()).left : ContentWidth();
    const int leftWidth = i == 0 ? x : x - RectOf(m_widthBorders[i - 1]->GetHandle()).right;
    // The left column goes first: placing the right one reads its new edge to position the bar.
    SetColumnWidth(i, leftWidth);
    SetColumnWidth(i + 1, b - m_barWidth - x);
    // The panes have moved by now; a broken bar only skips the repaint and makes the result false.
    if (m_widthBorders[i]->IsBroken())
        return false;
    pw::InvalidateWindow(m_widthBorders[i]->GetHandle());
    return true;
}

// Does the same for the rows above and below the active horizontal bar, upper row first for the
// same reason.
bool CSplitWindow::MoveHeightBorder(int y) {
    const int j = m_heightIndex;
    if (j < 0 || j >= static_cast<int>(m_heightBorders.size()))
        return true;
    const int count = static_cast<int>(m_heightBorders.size());
    const int b = j + 1 < count ? RectOf(m_heightBorders[j + 1]->GetHandle()).top : ContentHeight();
    const int topHeight = j == 0 ? y : y - RectOf(m_heightBorders[j - 1]->GetHandle()).bottom;
    SetRowHeight(j, topHeight);
    SetRowHeight(j + 1, b - m_barWidth - y);
    if (m_heightBorders[j]->IsBroken())
        return false;
    pw::InvalidateWindow(m_heightBorders[j]->GetHandle());
    return true;
}

// One polling step of the drag. False only when a moved bar is broken; with no drag running the
// answer is true.
bool CSplitWindow::Update() {
    const pw::Point cursor = pw::GetCursorPos();
    // Only the difference between two cursor readings matters, so screen coordinates need no
    // conversion. It is cut to a signed 16-bit value.
    const int dx = static_cast<std::int16_t>(cursor.x - m_previousX);
    const int dy = static_cast<std::int16_t>(cursor.y - m_previousY);
    bool moved = true;
    // A drag has just begun: the indices of the last one are dropped, as the searches below do
    // nothing while one is set.
    if (m_dragging && !m_previousDragging) {
        m_widthIndex = -1;
        m_heightIndex = -1;
        BeginWidthDrag();
        BeginHeightDrag();
        BeginCrossDrag();
    }
    if (m_dragging) {
        // The sum is kept unclamped. A cursor that ran 30 past the limit must come back 30 before
        // the bar moves again, so bar and cursor stay together.
        m_dragX += dx;
        m_dragY += dy;
        // The lower limit is applied last and wins when too little room leaves the maximum below
        // the minimum.
        const int x = std::max(std::min(m_dragX, m_maxX), m_minX);
        const int y = std::max(std::min(m_dragY, m_maxY), m_minY);
        // Both calls are made before the results are combined, so a failing width does not hold
        // back the height. An axis whose index is -1 ignores its coordinate.
        const bool widthMoved = MoveWidthBorder(x);
        const bool heightMoved = MoveHeightBorder(y);
        moved = widthMoved && heightMoved;
    }
    if (m_released && m_previousDragging) {
        CSplitWindowBorder* bar = nullptr;
        // Both indices set means a cross was dragged, so this case has to come before the single
        // ones.
        if (m_widthIndex != -1 && m_heightIndex != -1)
            bar = GetCrossBorder(m_widthIndex, m_heightIndex);
        else if (m_widthIndex != -1)
            bar = GetWidthBorder(m_widthIndex);
        else if (m_heightIndex != -1)
            bar = GetHeightBorder(m_heightIndex);
        // Letting go of the bar keeps the next drag's search from finding it again.
        if (bar)
            bar->SetGrabbed(false);
    }
    m_previousDragging = m_dragging;
    m_released = false;
    // Stored on every call, dragging or not, so a drag's first step covers only the movement since
    // the last call.
    m_previousX = cursor.x;
    m_previousY = cursor.y;
    return moved;
}

}  // namespace inspectorkit
