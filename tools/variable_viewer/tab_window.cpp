/*
 * Adds page lists, a search box and periodic refreshing to the kit's tab window. AddTab enters
 * each page both in m_pages, which the timer refreshes, and in the base's m_tabs, which SelectTab
 * places and shows. A change in the search box arrives in OnCommand, becomes the document's filter
 * and brings the second tab forward. Pages and search box are plain pointers that are not deleted
 * here.
 */
#include "tools/variable_viewer/tab_window.h"

#include "platform/window/window.h"
#include "tools/variable_viewer/inc_search_wnd.h"
#include "tools/variable_viewer/var_wnd.h"

namespace dpvariable {
namespace {

namespace pw = platform::window;

constexpr int kDefaultWidth = 600;

}  // namespace

CTabWindow::CTabWindow() {
    m_tabClassName = "DPVariable_TabWindow";
    m_defaultWidth = kDefaultWidth;
    m_widthKey = kViewerKey;
}

bool CTabWindow::Create(WindowHandle parent, platform::InstanceHandle instance) {
    m_pages.clear();
    const bool made = dpanalysis::CTabWindow::Create(parent, instance);
    m_wantedWidth = m_width;
    m_wantedHeight = m_height;
    return made;
}

void CTabWindow::AddTab(const std::string& caption, CVarWnd* page) {
    m_pages.push_back(page);
    // A null page still gets a tab, with no window, so that m_pages and m_tabs keep the same
    // indexes.
    m_tabs.push_back({page ? page->GetHandle() : platform::kNoWindow, caption, 0});
    if (m_tabs.size() == 1)
        SelectTab(0);
    else
        pw::ShowWindow(m_tabs.back().child, pw::kShowHide);  // only the selected page shows
    Refresh();
}

void CTabWindow::SelectTab(int index) {
    // Selecting the current tab again does nothing, so the search box can ask for its tab at each
    // keystroke without a redraw.
    if (index == m_selected)
        return;
    m_selected = index;
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    m_pageTop = BarHeight();
    m_pageHeight = client.Height() - BarHeight();
    // The page is placed while still hidden, so that its old place leaves
    // no hole to fill over it.
    if (index >= 0 && index < static_cast<int>(m_tabs.size()))
        pw::MoveWindow(m_tabs[index].child, 0, m_pageTop, client.Width(), m_pageHeight);
    // An index outside the tabs matches no page and so hides them all.
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i)
        pw::ShowWindow(m_tabs[i].child, i == index ? pw::kShow : pw::kShowHide);
    Refresh();
    // The page paints last, over anything its first showing left behind.
    if (index >= 0 && index < static_cast<int>(m_tabs.size()))
        pw::InvalidateWindow(m_tabs[index].child);
}

void CTabWindow::SelectTabByWindow(WindowHandle window) {
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
        if (m_tabs[i].child == window) {
            SelectTab(i);
            return;
        }
    }
}

void CTabWindow::PlaceSearchBox() {
    if (!m_searchBox || !m_backBuffer.IsCreated())
        return;
    const WindowHandle box = m_searchBox->GetHWND();
    // The box fills the strip from the labels to one pixel before the right edge: a buffer 600
    // wide with left = 250 gives a width of 349.
    const int left = m_strip.GetWidth() + m_labelMargin;
    pw::MoveWindow(box, left, 2, m_backBuffer.GetWidth() - left - 1, m_labelHeight - 3);
    if (!pw::IsWindowVisible(box))
        pw::ShowWindow(box, pw::kShow);
}

LResult CTabWindow::OnPaint(WindowHandle window, WParam first, LParam second) {
    // Every redraw of the strip places the search box again.
    dpanalysis::CTabWindow::OnPaint(window, first, second);
    PlaceSearchBox();
    return 0;
}

LResult CTabWindow::OnSize(WindowHandle window, WParam first, LParam second) {
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    // A zero size keeps the last page area and does not reach the base.
    if (width == 0 || height == 0)
        return 0;
    m_pageTop = BarHeight();
    m_pageHeight = height - BarHeight();
    return dpanalysis::CTabWindow::OnSize(window, first, second);
}

LResult CTabWindow::OnTimer(WindowHandle window, WParam first, LParam second) {
    dpanalysis::CTabWindow::OnTimer(window, first, second);
    // Every fifth tick (half a second) the lists read the machine again.
    if (++m_refreshTicks > 4) {
        for (CVarWnd* page : m_pages) {
            if (page)
                page->Refresh();
        }
        m_refreshTicks = 0;
    }
    return 0;
}

LResult CTabWindow::OnCommand(WindowHandle, WParam first, LParam second) {
    if (m_searchBox && static_cast<WindowHandle>(second) == m_searchBox->GetHWND() &&
        m_searchBox->OnCommand(first))
        SelectTab(1);
    return 0;
}

LResult CTabWindow::OnDestroy(WindowHandle window, WParam first, LParam second) {
    // The box is let go before the base tears the window down, so a late paint or command no
    // longer reaches it.
    m_searchBox = nullptr;
    return dpanalysis::CTabWindow::OnDestroy(window, first, second);
}

}  // namespace dpvariable
