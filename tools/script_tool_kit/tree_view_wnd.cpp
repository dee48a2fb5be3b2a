/*
 * Keeps a tree of items in a flat vector, lays its open part out as a list of rows and paints
 * those rows through a back buffer. Item numbers are indices into that vector, with 0 as the
 * hidden root; painting and hit testing both place rows by VisibleRows and the vertical bar's
 * position. Changes to the items end in Changed, which refits the bar and asks for a repaint,
 * while mouse and key input becomes a Select, an Expand or a call to the owner's callback. The
 * pane makes the control inside its own OnCreate, stretches it over its client area and relays
 * context menu requests to that same callback.
 */
#include "tools/script_tool_kit/tree_view_wnd.h"

#include <algorithm>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

// Running numbers that go into the window class names, so that each Create registers under a name
// of its own.
int g_treeClassCounter = 0;
int g_treeControlCounter = 0;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLine{128, 128, 128};
constexpr Rgb kSelected{0, 0, 128};

// Takes a picture pixel apart, dropping the alpha: 0xFF102030 gives red 0x10, green 0x20 and blue
// 0x30.
Rgb FromPacked(std::uint32_t bgra) {
    return Rgb{static_cast<std::uint8_t>(bgra >> 16), static_cast<std::uint8_t>(bgra >> 8),
               static_cast<std::uint8_t>(bgra)};
}

}  // namespace

// ---- the control ----

CTreeView::CTreeView() {
    m_font.m_faceName = common::SJ("ＭＳ ゴシック");
    m_font.m_size = 12;
    m_font.m_weight = 400;
    // Slot 0 is the root. It exists from the start and is never removed, so 0 can serve both as
    // the parent of top-level items and as the answer for "no item".
    m_nodes.resize(1);
    m_nodes[0].alive = true;
    m_nodes[0].expanded = true;
}

CTreeView::~CTreeView() = default;

bool CTreeView::Create(WindowHandle parent, int id) {
    // The control starts at 0 by 0; the pane's OnSize gives it its real size. The id goes into
    // m_menu, as Win32 does for child windows, and CWindow::Create holds it back while the window
    // is made.
    m_className = "DPAnalysis_TreeControl" + std::to_string(g_treeControlCounter++);
    m_title.clear();
    m_style = pw::style::kChild | pw::style::kVisible;
    m_exStyle = 0x00000200;  // a client edge
    m_x = 0;
    m_y = 0;
    m_width = 0;
    m_height = 0;
    m_parent = parent;
    m_menu = static_cast<std::uintptr_t>(id);
    m_font.Create();
    if (!CWindow::Create(0))
        return false;
    pw::ShowWindow(m_window, pw::kShow);
    return true;
}

// Looks an item up by index. Item 0 finds the root, so a caller that wants a real item must rule
// out 0 itself. The pointer is good only until m_nodes next grows or shrinks.
CTreeView::Node* CTreeView::Find(TreeItem item) {
    if (item >= m_nodes.size() || !m_nodes[item].alive)
        return nullptr;
    return &m_nodes[item];
}

const CTreeView::Node* CTreeView::Find(TreeItem item) const {
    if (item >= m_nodes.size() || !m_nodes[item].alive)
        return nullptr;
    return &m_nodes[item];
}

// The new item's number is its index in m_nodes, so the first item inserted is 1. Items can be
// added before the window exists, as Changed then does nothing.
TreeItem CTreeView::InsertItem(TreeItem parent, const std::string& text, int image, std::uintptr_t param) {
    if (!Find(parent))
        return 0;
    Node node;
    node.parent = parent;
    node.text = text;
    node.image = image;
    node.param = param;
    node.alive = true;
    m_nodes.push_back(std::move(node));
    const TreeItem item = m_nodes.size() - 1;
    // The parent is indexed again here because push_back may have moved the nodes, which would
    // leave a pointer taken earlier dangling.
    m_nodes[parent].children.push_back(item);
    Changed();
    return item;
}

// Keeps only the root. Numbers start again from 1 afterwards, so an item number kept from before
// may come to name a different item.
void CTreeView::DeleteAll() {
    m_nodes.resize(1);
    m_nodes[0].children.clear();
    m_caret = 0;
    Changed();
}

// Only the order of the child list changes: item numbers, and so the caret, stay as they are.
// Items that compare equal keep their order. `less` must be a strict ordering, false for equal
// parameters, as std::stable_sort requires.
void CTreeView::SortChildren(TreeItem parent, const std::function<bool(std::uintptr_t, std::uintptr_t)>& less) {
    Node* node = Find(parent);
    if (!node)
        return;
    std::stable_sort(node->children.begin(), node->children.end(),
                     [&](TreeItem a, TreeItem b) { return less(m_nodes[a].param, m_nodes[b].param); });
    Changed();
}

void CTreeView::Expand(TreeItem item, bool expanded) {
    if (Node* node = Find(item)) {
        node->expanded = expanded;
        Changed();
    }
}

// Item 0 is accepted and clears the selection, since the root is found but never has a row. An
// unknown item leaves the caret where it was.
void CTreeView::Select(TreeItem item) {
    if (!Find(item))
        return;
    m_caret = item;
    // The caret item is always shown: the items above it open.
    for (TreeItem up = m_nodes[item].parent; up != 0; up = m_nodes[up].parent)
        m_nodes[up].expanded = true;
    Changed();
}

// Gives 0 both for a top-level item and for an unknown one.
TreeItem CTreeView::GetParentItem(TreeItem item) const {
    const Node* node = Find(item);
    return node ? node->parent : 0;
}

// Returns a copy, so a caller can insert items while it goes through the list.
std::vector<TreeItem> CTreeView::GetChildren(TreeItem item) const {
    const Node* node = Find(item);
    return node ? node->children : std::vector<TreeItem>{};
}

std::string CTreeView::GetText(TreeItem item) const {
    const Node* node = Find(item);
    return node ? node->text : std::string{};
}

// The -1 for an unknown item is outside the range that OnPaint draws a picture for.
int CTreeView::GetImage(TreeItem item) const {
    const Node* node = Find(item);
    return node ? node->image : -1;
}

std::uintptr_t CTreeView::GetParam(TreeItem item) const {
    const Node* node = Find(item);
    return node ? node->param : 0;
}

// The strip must hold count * 16 * 16 pixels, because OnPaint works out its index from the count
// alone. No repaint is asked for here; the pictures show at the next one.
void CTreeView::SetImages(std::vector<std::uint32_t> strip, int count) {
    m_images = std::move(strip);
    m_imageCount = count;
}

// Walks the tree depth first, parents before children, leaving the root out. With A open over B,
// followed by C, the rows are A at level 0, B at level 1 and C at level 0. Items below a closed
// one are skipped but keep their own open state, so it returns when the closed one opens again.
std::vector<CTreeView::Row> CTreeView::VisibleRows() const {
    std::vector<Row> rows;
    const std::function<void(TreeItem, int)> walk = [&](TreeItem parent, int level) {
        for (TreeItem child : m_nodes[parent].children) {
            rows.push_back({child, level});
            if (m_nodes[child].expanded)
                walk(child, level + 1);
        }
    };
    walk(0, 0);
    return rows;
}

// The bar's position is the only record of the scrolling, counted in rows; without a window it is
// 0.
int CTreeView::TopRow() const {
    return m_window == platform::kNoWindow ? 0 : pw::GetScrollPos(m_window, pw::kScrollBarVertical);
}

// The rectangle is relative to the scroll position: row 5 with top row 3 spans 36 to 54. A row
// scrolled off the top still returns true, with a negative top. The label's width is the text plus
// 4 pixels, as OnPaint fills it.
bool CTreeView::GetItemRect(TreeItem item, bool labelOnly, pw::Rect& rect) {
    const std::vector<Row> rows = VisibleRows();
    const int top = TopRow();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].item != item)
            continue;
        pw::Rect client;
        pw::GetClientRect(m_window, client);
        rect.top = (static_cast<int>(i) - top) * kRowHeight;
        rect.bottom = rect.top + kRowHeight;
        rect.left = labelOnly ? LabelLeft(rows[i].level) : 0;
        rect.right = labelOnly ? rect.left + m_font.MeasureText(m_nodes[item].text) + 4 : client.right;
        return true;
    }
    return false;
}

TreeItem CTreeView::HitTest(int, int y) {
    // Division rounds towards zero, so without this test a point just above the client area would
    // land on the first row.
    if (y < 0)
        return 0;
    const std::vector<Row> rows = VisibleRows();
    // With top row 3, y = 40 gives 3 + 40 / 18 = row 5. The x is ignored: the whole width of a row
    // belongs to its item.
    const std::size_t index = static_cast<std::size_t>(TopRow() + y / kRowHeight);
    return index < rows.size() ? rows[index].item : 0;
}

// Every change to the items comes through here. It counts the shown rows afresh, so with a window
// each single insert costs a walk over all of them.
void CTreeView::Changed() {
    if (m_window == platform::kNoWindow)
        return;
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage;
    info.min = 0;
    // The range is in rows with the last one included: 100 rows give 0 to 99, and an empty tree
    // gives a maximum of -1.
    info.max = static_cast<int>(VisibleRows().size()) - 1;
    info.page = static_cast<unsigned>(std::max(0, client.Height() / kRowHeight));
    pw::SetScrollInfo(m_window, pw::kScrollBarVertical, info);
    pw::InvalidateWindow(m_window);
}

LResult CTreeView::OnSize(WindowHandle window, WParam, LParam second) {
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    // The buffer is replaced before Changed asks for the repaint, so that the paint finds it at
    // the new size. A side of 0 leaves no buffer, and OnPaint then returns at once.
    if (width > 0 && height > 0)
        m_backBuffer.Create(window, width, height);
    else
        m_backBuffer.Destroy();
    Changed();
    return 0;
}

LResult CTreeView::OnPaint(WindowHandle window, WParam, LParam) {
    if (!m_backBuffer.IsCreated())
        return 0;
    win32only::CDIBSurface& dc = m_backBuffer;
    FillRect24(dc, 0, 0, dc.GetWidth(), dc.GetHeight(), kWhite);
    const std::vector<Row> rows = VisibleRows();
    const int top = TopRow();
    const auto hasNextSibling = [&](TreeItem item) {
        const auto& siblings = m_nodes[m_nodes[item].parent].children;
        return !siblings.empty() && siblings.back() != item;
    };
    for (std::size_t i = static_cast<std::size_t>(std::max(0, top)); i < rows.size(); ++i) {
        const int y = (static_cast<int>(i) - top) * kRowHeight;
        if (y >= dc.GetHeight())
            break;
        const TreeItem item = rows[i].item;
        const Node& node = m_nodes[item];
        const int level = rows[i].level;
        const int centreX = 2 + level * kIndent + kIndent / 2;
        const int centreY = y + kRowHeight / 2;
        // Lines: the ancestors' continuations, this item's stub and its own
        // line up to the previous sibling and down to the next.
        TreeItem up = node.parent;
        // Climbs the ancestors and the levels together. An ancestor's line runs through this row
        // only if a sibling of that ancestor follows further down; its column is the one the
        // ancestor's own row uses, x = 11 for level 0 and 30 for level 1.
        for (int l = level - 1; l >= 0 && up != 0; --l, up = m_nodes[up].parent)
            if (hasNextSibling(up))
                for (int dy = 0; dy < kRowHeight; dy += 2)
                    FillRect24(dc, 2 + l * kIndent + kIndent / 2, y + dy, 1, 1, kLine);
        const bool first = i == 0;
        // The very first row has nothing above it, so its line starts at the middle (9). A last
        // sibling's line ends at the middle, and others run the full 18 pixels to meet the next
        // row.
        for (int dy = first ? kRowHeight / 2 : 0; dy < (hasNextSibling(item) ? kRowHeight : kRowHeight / 2 + 1);
             dy += 2)
            FillRect24(dc, centreX, y + dy, 1, 1, kLine);
        for (int dx = 0; dx < kIndent / 2 + 1; dx += 2)
            FillRect24(dc, centreX + dx, centreY, 1, 1, kLine);
        // The button is drawn after the lines to cover them where they cross: a grey 9 x 9 square,
        // a white 7 x 7 inside and a minus, which the upright stroke turns into a plus while the
        // item is closed.
        if (!node.children.empty()) {
            FillRect24(dc, centreX - 4, centreY - 4, 9, 9, kLine);
            FillRect24(dc, centreX - 3, centreY - 3, 7, 7, kWhite);
            FillRect24(dc, centreX - 2, centreY, 5, 1, Rgb{});
            if (!node.expanded)
                FillRect24(dc, centreX, centreY - 2, 1, 5, Rgb{});
        }
        const int imageX = 2 + level * kIndent + kIndent;
        if (node.image >= 0 && node.image < m_imageCount) {
            // The strip is stored in rows across all pictures. With 3 pictures the stride is 48,
            // so row 1 of picture 2 starts at 48 + 32 = 80.
            const int stride = m_imageCount * kImageSize;
            for (int py = 0; py < kImageSize; ++py)
                for (int px = 0; px < kImageSize; ++px) {
                    const std::uint32_t pixel =
                        m_images[static_cast<std::size_t>(py * stride + node.image * kImageSize + px)];
                    // Nothing is blended: a pixel with an alpha other than 0 is drawn at full
                    // strength.
                    if (pixel >> 24)
                        FillRect24(dc, imageX + px, y + 1 + py, 1, 1, FromPacked(pixel));
                }
        }
        const int labelX = LabelLeft(level);
        const int labelWidth = m_font.MeasureText(node.text) + 4;
        const bool selected = item == m_caret;
        Rgb text{};
        if (selected) {
            const Rgb back = m_focused ? kSelected : SysColor(pw::syscolor::kButtonFace);
            FillRect24(dc, labelX, y + 1, labelWidth, kRowHeight - 2, back);
            if (m_focused)
                text = kWhite;
        }
        if (m_font.IsCreated())
            m_font.TextOut(dc, labelX + 2, y + (kRowHeight - m_font.m_size) / 2, node.text, text.Packed());
    }
    PaintSurface(window, dc);
    return 0;
}

// The focus is taken first, so that the arrow keys and Enter work here after a click, even one
// below the last row.
LResult CTreeView::OnLButtonDown(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    const int x = pw::PointX(second);
    const TreeItem item = HitTest(x, pw::PointY(second));
    if (item == 0)
        return 0;
    const std::vector<Row> rows = VisibleRows();
    int level = 0;
    for (const Row& row : rows)
        if (row.item == item)
            level = row.level;
    // The whole indent cell acts as the button, not just the drawn square: at level 1 it runs from
    // 21 up to 40, while the square covers 26 to 34. A click there leaves the caret alone;
    // elsewhere in the row it selects.
    const int buttonLeft = 2 + level * kIndent;
    if (!m_nodes[item].children.empty() && x >= buttonLeft && x < buttonLeft + kIndent) {
        Expand(item, !m_nodes[item].expanded);
        return 0;
    }
    Select(item);
    return 0;
}

// The caret item is activated when the click lies in its row between the left edge of its parent's
// label and the right edge of its own. At level 1 that zone starts at 40, although the label
// starts at 59; for a top-level item it starts at 0. If the owner returns false, the click falls
// through to opening or closing.
LResult CTreeView::OnLButtonDblClk(WindowHandle window, WParam first, LParam second) {
    const int x = pw::PointX(second);
    const int y = pw::PointY(second);
    bool counts = true;
    pw::Rect label;
    if (m_caret != 0 && GetItemRect(m_caret, true, label)) {
        int parentLeft = 0;
        pw::Rect parentLabel;
        const TreeItem parent = GetParentItem(m_caret);
        if (parent != 0 && GetItemRect(parent, true, parentLabel))
            parentLeft = parentLabel.left;
        counts = y >= label.top && y < label.bottom && x >= parentLeft && x < label.right;
    }
    if (counts && m_caret != 0 && m_treeCallback && m_treeCallback->OnActivateItem(window, first, second))
        return 0;
    // Otherwise a double click opens or closes the item under it.
    const TreeItem item = HitTest(x, y);
    if (item != 0 && !m_nodes[item].children.empty())
        Expand(item, !m_nodes[item].expanded);
    return 0;
}

// Asks through the parent, whose OnContextMenu tells the owner. The point is made a screen point
// first, and the caret does not move.
LResult CTreeView::OnRButtonUp(WindowHandle window, WParam, LParam second) {
    pw::Point point{pw::PointX(second), pw::PointY(second)};
    pw::ClientToScreen(window, point);
    pw::SendMessage(pw::GetParent(window), pw::msg::kContextMenu, window, pw::MakePoint(point.x, point.y));
    return 0;
}

LResult CTreeView::OnKeyDown(WindowHandle, WParam first, LParam) {
    // Enter only arms here; OnKeyUp activates. While an Enter held since the focus came keeps
    // repeating, its key-downs do not arm.
    if (first == pw::vk::kReturn) {
        if (!m_enterHeldAtFocus)
            m_enterArmed = true;
        return 0;
    }
    const std::vector<Row> rows = VisibleRows();
    // rows.size() stands for a caret without a row, either because there is none or because an
    // item above it is closed. Down then goes to the first row and Up does nothing.
    std::size_t at = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == m_caret)
            at = i;
    if (first == pw::vk::kUp && at < rows.size() && at > 0)
        Select(rows[at - 1].item);
    else if (first == pw::vk::kDown && (at + 1 < rows.size() || (at == rows.size() && !rows.empty())))
        Select(rows[at == rows.size() ? 0 : at + 1].item);
    return 0;
}

LResult CTreeView::OnKeyUp(WindowHandle window, WParam first, LParam) {
    if (first == pw::vk::kReturn) {
        // Only an Enter that went down on the control activates: one held
        // while the focus came here belongs to another window.
        if (m_enterArmed && !m_enterHeldAtFocus && m_treeCallback)
            m_treeCallback->OnActivateItem(window, 13, 0);
        m_enterArmed = false;
        m_enterHeldAtFocus = false;
    }
    return 0;
}

LResult CTreeView::OnSetFocus(WindowHandle window, WParam, LParam) {
    // A negative key state means that the key is down at this moment.
    m_enterHeldAtFocus = pw::GetKeyState(pw::vk::kReturn) < 0;
    m_enterArmed = false;
    m_focused = true;
    pw::InvalidateWindow(window);
    return 0;
}

LResult CTreeView::OnKillFocus(WindowHandle window, WParam, LParam) {
    m_focused = false;
    pw::InvalidateWindow(window);
    return 0;
}

LResult CTreeView::OnCommand(WindowHandle window, WParam first, LParam second) {
    // A menu choice has 0 in the high word; accelerators (1) and control notifications with a
    // nonzero code are not passed on.
    if (first < 0x10000 && m_treeCallback)
        m_treeCallback->OnCommand(window, first, second);
    return 0;
}

LResult CTreeView::OnVScroll(WindowHandle window, WParam first, LParam) {
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kAll;
    pw::GetScrollInfo(window, pw::kScrollBarVertical, info);
    int position = info.pos;
    switch (pw::LowWord(first)) {
        case pw::scroll::kLineUp: --position; break;
        case pw::scroll::kLineDown: ++position; break;
        case pw::scroll::kPageUp: position -= static_cast<int>(info.page); break;
        case pw::scroll::kPageDown: position += static_cast<int>(info.page); break;
        case pw::scroll::kThumbTrack: position = info.trackPos; break;
        default: break;
    }
    // The last top row is the one that fills the final page: 100 rows and a page of 10 give 99 -
    // 10 + 1 = 90. When all rows fit, the result is 0.
    position = std::clamp(position, 0, std::max(0, info.max - static_cast<int>(info.page) + 1));
    pw::SetScrollPos(window, pw::kScrollBarVertical, position);
    pw::InvalidateWindow(window);
    return 0;
}

LResult CTreeView::OnMouseWheel(WindowHandle window, WParam first, LParam) {
    // Only the direction of the turn counts, not its size: each message moves three lines, and
    // OnVScroll keeps each step in range.
    const bool towardsUser = static_cast<std::int16_t>(pw::HighWord(first)) < 0;
    for (int i = 0; i < 3; ++i)
        OnVScroll(window, towardsUser ? pw::scroll::kLineDown : pw::scroll::kLineUp, 0);
    return 0;
}

// Does not call the base handler, which would post a quit message and end the program along with
// the tree. The owner hears of it first, while the window handle is still set; once that is
// cleared, Changed has no effect.
LResult CTreeView::OnDestroy(WindowHandle window, WParam first, LParam second) {
    if (m_treeCallback)
        m_treeCallback->OnDestroy(window, first, second);
    m_backBuffer.Destroy();
    m_window = platform::kNoWindow;
    return 0;
}

// ---- the pane ----

CTreeViewWnd::CTreeViewWnd() = default;

CTreeViewWnd::~CTreeViewWnd() = default;

bool CTreeViewWnd::Create(WindowHandle parent, platform::InstanceHandle instance, int id) {
    m_className = "DPAnalysis_TreeViewWnd" + std::to_string(g_treeClassCounter++);
    m_title.clear();
    m_style = pw::style::kChild | pw::style::kVisible;
    m_exStyle = 0;
    m_x = 0;
    m_y = 0;
    m_width = 100;
    m_height = 100;
    m_parent = parent;
    // Stored before the window is made, because OnCreate runs during the making and passes it on
    // to the control.
    m_id = id;
    return CWindow::Create(instance);
}

// Returning -1 makes the creation of the pane fail if the control could not be made.
LResult CTreeViewWnd::OnCreate(WindowHandle window, WParam, LParam) {
    return m_tree.Create(window, m_id) ? 0 : -1;
}

LResult CTreeViewWnd::OnSize(WindowHandle, WParam, LParam second) {
    pw::MoveWindow(m_tree.GetHandle(), 0, 0, pw::PointX(second) & 0xFFFF, pw::PointY(second) & 0xFFFF);
    return 0;
}

LResult CTreeViewWnd::OnContextMenu(WindowHandle, WParam first, LParam second) {
    if (m_tree.m_treeCallback)
        m_tree.m_treeCallback->OnContextMenu(m_tree.GetHandle(), first, second);
    return 0;
}

// As in the control, the base handler's quit message must not be posted for a pane.
LResult CTreeViewWnd::OnDestroy(WindowHandle, WParam, LParam) {
    m_window = platform::kNoWindow;
    return 0;
}

}  // namespace dpanalysis
