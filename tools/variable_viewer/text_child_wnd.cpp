/*
 * Sets up the scrollable text child window of the viewer and moves its scroll bars. Creation
 * settings come from the constructor and PreCreate; OnSize then records the client size, which
 * both scroll methods divide by the font size to get the page. Line and column counts are asked
 * for afresh at each call, so the ranges follow the current content.
 */
#include "tools/variable_viewer/text_child_wnd.h"

#include <algorithm>
#include <string>

#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"

namespace dpvariable {
namespace {

namespace pw = platform::window;

// The viewer's text windows are numbered across the program.
int g_textWindowCounter = 0;

}  // namespace

CTextChildWnd::CTextChildWnd() {
    m_variant = Variant::kVariableViewer;
    m_lineGap = 0;
    // Without kDoubleClicks a window class gets no double-click messages.
    m_classStyle = pw::classstyle::kHRedraw | pw::classstyle::kVRedraw | pw::classstyle::kDoubleClicks;
}

void CTextChildWnd::PreCreate() {
    // Each call takes a new number, so no two windows share a class name.
    m_className = "DPVariable_TextChildWnd" + std::to_string(g_textWindowCounter++);
    m_title.clear();
    m_style = pw::style::kChild | pw::style::kVisible;
    m_x = 0;
    m_y = 0;
    m_width = 0;
    m_height = 0;
}

void CTextChildWnd::ScrollToLine(int line, bool onlyWhenHidden) {
    if (m_fontSize == 0)
        return;
    // Whole rows only: a row cut off at the bottom counts as hidden.
    const int page = m_clientHeight / m_fontSize;
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kPos;
    pw::GetScrollInfo(m_window, pw::kScrollBarVertical, info);
    if (onlyWhenHidden && line >= info.pos && line < info.pos + page)
        return;
    pw::ScrollInfo set;
    set.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
    set.min = 0;
    set.max = GetLineCount() - 1;
    set.page = static_cast<unsigned>(std::max(0, page));
    set.pos = line;
    pw::SetScrollInfo(m_window, pw::kScrollBarVertical, set);
}

void CTextChildWnd::ScrollToColumn(int column) {
    if (m_fontSize == 0)
        return;
    // A cell is half the font size; at size 1 that gives 0, which would break the division below.
    const int cell = std::max(1, m_fontSize / 2);
    pw::ScrollInfo set;
    set.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
    set.min = 0;
    set.max = GetColumnCount() + 1;
    set.page = static_cast<unsigned>(std::max(0, m_clientWidth / cell));
    set.pos = column;
    pw::SetScrollInfo(m_window, pw::kScrollBarHorizontal, set);
}

LResult CTextChildWnd::OnSize(WindowHandle window, WParam first, LParam second) {
    // The mask keeps each size an unsigned 16-bit value.
    m_clientWidth = pw::PointX(second) & 0xFFFF;
    m_clientHeight = pw::PointY(second) & 0xFFFF;
    const LResult result = dpanalysis::CTextChildWnd::OnSize(window, first, second);
    // The viewer's horizontal range reaches two cells past the widest row.
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange;
    info.min = 0;
    info.max = GetColumnCount() + 1;
    pw::SetScrollInfo(window, pw::kScrollBarHorizontal, info);
    return result;
}

}  // namespace dpvariable
