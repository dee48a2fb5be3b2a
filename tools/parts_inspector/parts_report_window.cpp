/*
 * Shows a part's property report under a header that picks the display state. Refresh does the
 * main work: it rebuilds the lines, sets the scroll bars, draws the visible slice and invalidates
 * the window if the picture changed. Resizing, scrolling and the wheel lead back to it with the
 * part last shown, while a click just records its place and column for the next Refresh. The line
 * that Draw reports as clicked is kept for GetSelectedSpriteNumber.
 */
#include "tools/parts_inspector/parts_report_window.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/text/sjis_literal.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "tools/parts_inspector/part_report.h"
#include "tools/parts_inspector/parts_page_counts.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

CPartsWindow::CPartsWindow(std::string className)
    : CHeaderPane(std::move(className), pw::classstyle::kDoubleClicks) {}

// Destroy is called here because virtual calls made later, from a base destructor, would no longer
// reach this class's handlers.
CPartsWindow::~CPartsWindow() { Destroy(); }

void CPartsWindow::OnCreate(platform::WindowHandle window) {
    CreatePane(window, kTopMargin, kLineHeight);
    m_vBar.m_keepVisible = true;
    m_hBar.m_keepVisible = true;
    m_view.m_selectedColour = 0xFFFFFF;  // no line shows a selection
    // The caption order is part of the logic: Refresh passes the column index plus 1 as the state,
    // so these three give states 1 to 3.
    m_header.AddItem(common::SJ(" 通常 "));
    m_header.AddItem(common::SJ(" ｵﾝｶｰｿﾙ "));
    m_header.AddItem(common::SJ(" ｷｰﾀﾞｳﾝ "));
}

void CPartsWindow::OnSize(int width, int height) {
    // The vertical bar counts in lines and the horizontal one in pixels: a height of 144 gives a
    // page of 10 lines.
    m_vBar.m_page = (height - kHeaderHeight) / kLineHeight;
    m_vBar.Apply();
    m_hBar.m_page = width;
    m_hBar.Apply();
    m_view.Resize(GetHandle(), width, height - kHeaderHeight);
    m_header.Resize(GetHandle(), width, kHeaderHeight);
    Refresh(m_shownPart);
}

void CPartsWindow::OnPaint(platform::WindowHandle window) {
    PaintPane(window, kHeaderHeight);
}

void CPartsWindow::OnScrolled() {
    Refresh(m_shownPart);
}

void CPartsWindow::OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) {
    if (m_activeChild)
        *m_activeChild = this;
    m_mouse.On(window, msg::kLButtonDown, second);
    // The header is drawn unscrolled, so it is hit-tested unscrolled too.
    const int column = m_header.HitTest(0, m_mouse.m_x, m_mouse.m_y);
    if (column != -1)
        m_selectedColumn = column;
    m_view.m_clickY = m_mouse.m_y - kHeaderHeight;
}

void CPartsWindow::Refresh(std::int32_t part) {
    m_lines.clear();
    m_usedColumn = m_selectedColumn;
    const std::int32_t state = m_selectedColumn + 1;
    if (CPartsEngineWrapper::Exists(part)) {
        // Another part drops the chosen sprite. The comparison needs the old m_shownPart, which is
        // therefore updated after drawing.
        if (part != m_shownPart)
            m_selectedSprite = 0;
        CPartReport report;
        report.ReportState(part, state);
        m_lines = std::move(report.m_lines);
        m_spriteCount = report.m_spriteCount;
        m_firstSprite = report.m_firstSprite;
    }
    std::size_t longest = 0;
    for (const std::string& line : m_lines)
        longest = std::max(longest, line.size());

    const platform::WindowHandle window = GetHandle();
    m_vBar.m_count = static_cast<int>(m_lines.size()) + 1;
    // A line is measured in bytes at 6 pixels each, so a full-width character counts as 12. A
    // longest line of 40 bytes gives 252 pixels, two spare bytes included.
    m_hBar.m_count = static_cast<int>((kLineHeight / 2) * (longest + 2));
    if (window != platform::kNoWindow) {
        m_vBar.Apply();
        m_hBar.Apply();
    }

    // Read after the bars have taken the new counts, since the slice below starts at this
    // position.
    const int first = window != platform::kNoWindow ? m_vBar.GetPos() : 0;
    pw::Rect normal{};
    inspectorkit::CWindow::GetNormalRect(window, normal);
    int visible = (normal.bottom - normal.top - kTopMargin) / kLineHeight;
    // Keeps the slice within the lines: with 30 lines, a first line of 25 and room for 10, 5 are
    // drawn.
    visible = std::max(0, std::min(visible, static_cast<int>(m_lines.size()) - first));
    const std::vector<std::string> shown(m_lines.begin() + first, m_lines.begin() + first + visible);

    m_clickedLine = m_view.Draw(shown, m_hBar.GetPos(), m_mouse.m_y - kHeaderHeight, m_mouse.TakeButtonDown());
    m_header.m_selected = m_selectedColumn;
    const bool header = m_header.Draw(0, m_mouse.m_inside, m_mouse.m_x, m_mouse.m_y);
    m_shownPart = part;
    // An unchanged report leaves the window's picture as it is.
    if (window != platform::kNoWindow && (header || m_view.Painted()))
        pw::InvalidateWindow(window);
}

void CPartsWindow::OnMouseWheel(std::uintptr_t wheel) {
    const platform::WindowHandle window = GetHandle();
    if (window != platform::kNoWindow)
        pw::SetScrollPos(window, pw::kScrollBarVertical, m_vBar.GetPos() - WheelRows(wheel));
    Refresh(m_shownPart);
}

std::int32_t CPartsWindow::GetSelectedSpriteNumber() {
    if (m_spriteCount == 1)
        return m_firstSprite;
    // 0 stands for no choice yet, so the part's first sprite is taken.
    if (m_selectedSprite == 0)
        m_selectedSprite = m_firstSprite;
    const std::string& label = common::SJ("スプライト番号");
    if (m_clickedLine.compare(0, label.size(), label) == 0) {
        for (std::size_t p = label.size(); p < m_clickedLine.size(); ++p) {
            // strtoul gives 0 where no number starts, so the scan moves on byte by byte past any
            // separator to the first non-zero number. A click on another kind of line keeps the
            // earlier choice.
            const unsigned long number = std::strtoul(m_clickedLine.c_str() + p, nullptr, 10);
            if (number != 0) {
                m_selectedSprite = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
                return m_selectedSprite;
            }
        }
    }
    return m_selectedSprite;
}

}  // namespace dpparts
