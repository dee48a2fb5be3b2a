/*
 * Shows the part hierarchy as rows of text in a scrollable child window. WindowProc passes sizes,
 * scrolling and mouse input to the two bars, the mouse record and the view, and calls Update after
 * a size or scroll message. Update rebuilds the rows when the source reports a change, lets the
 * view draw and asks for a repaint; the paint message then copies the view's buffer to the window.
 */
#include "tools/parts_inspector/part_tree_window.h"

#include <algorithm>

#include "parts/inspection/parts_inspection.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

CChildWindow::CChildWindow(std::string className)
    : inspectorkit::CWindow(std::move(className), inspectorkit::WindowClass{0, pw::cursor::kArrow, 0xC0C0C0, 0}) {}

CChildWindow::~CChildWindow() { Destroy(); }

inspectorkit::LResult CChildWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                               inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate:
            // The bars get their window here, before a size message calls Apply on them.
            m_vBar.m_window = window;
            m_hBar.m_window = window;
            m_view.m_margin = kMargin;
            m_view.m_font.m_size = kFontSize;
            m_view.m_font.Create();
            m_view.m_selectedColour = 0xFFFFFF;  // a selected row shows no colour
            return 0;
        case msg::kDestroy:
            Destroy();
            return 0;
        case msg::kSize: {
            const int width = pw::LowWord(static_cast<std::uintptr_t>(second));
            const int height = pw::HighWord(static_cast<std::uintptr_t>(second));
            // The bars use different units, matching the counts set in Update: rows of kFontSize
            // vertically, pixels horizontally.
            m_vBar.m_page = height / kFontSize;
            m_hBar.m_page = width;
            m_vBar.Apply();
            m_hBar.Apply();
            m_view.Resize(window, width, height);
            Update();
            return 0;
        }
        case msg::kPaint:
            // Painting draws nothing itself; without a buffer there is nothing to copy.
            if (m_view.m_buffer.IsCreated()) {
                pw::CopyToWindowCanvas(window, m_view.m_buffer.GetPixelAddress(0, 0), m_view.m_buffer.GetPitch(),
                                       m_view.m_buffer.GetWidth(), m_view.m_buffer.GetHeight(), 0, 0);
            }
            return 0;
        case msg::kHScroll:
            m_hBar.OnScroll(pw::LowWord(first));
            Update();
            return 0;
        case msg::kVScroll:
            m_vBar.OnScroll(pw::LowWord(first));
            Update();
            return 0;
        case msg::kMouseMove:
        case msg::kLButtonUp:
            m_mouse.On(window, message, second);
            return 0;
        case msg::kLButtonDown:
            // Points to a pointer kept outside this window, and may be null.
            if (m_activeChild)
                *m_activeChild = this;
            m_mouse.On(window, message, second);
            // Taken after On has handled the press, so both use the same position.
            m_view.m_clickY = m_mouse.m_y;
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CChildWindow::Update() {
    const platform::WindowHandle window = GetHandle();
    if (m_source && m_source->m_changed) {
        m_rows = BuildTreeRows(m_source->m_partNumbers.m_partNumbers,
                               partsengine::CPartsInspection::GetParent, &m_longest);
        const int first = m_vBar.GetPos();
        pw::Rect normal{};
        inspectorkit::CWindow::GetNormalRect(window, normal);
        // Rounds down, so a row that fits only partly is not counted; a window lower than the
        // margin gives 0. With first 95, count 10 and 100 rows, the loop takes rows 95 to 99.
        const int count = std::max(0, (normal.bottom - normal.top - kMargin) / kFontSize);
        m_visibleRows.clear();
        for (int i = first; i < first + count && i < static_cast<int>(m_rows.size()); ++i)
            m_visibleRows.push_back(m_rows[static_cast<std::size_t>(i)]);
        // One more than the number of rows, so an empty tree still gives a count of 1.
        m_vBar.m_count = static_cast<int>(m_rows.size()) + 1;
        m_hBar.m_count = static_cast<int>((kFontSize / 2) * (m_longest + 2));
        if (window != platform::kNoWindow) {
            m_vBar.Apply();
            m_hBar.Apply();
        }
    }
    // Outside the change test, so a new mouse or horizontal scroll position reaches the view even
    // when the tree is unchanged.
    m_view.Draw(m_visibleRows, m_hBar.GetPos(), m_mouse.m_y, false);
    // An unchanged tree leaves the window's picture as it is.
    if (window != platform::kNoWindow && m_view.Painted())
        pw::InvalidateWindow(window);
}

}  // namespace dpparts
