/*
 * Keeps one scroll bar in step with an item count and a page, and turns scroll requests into
 * moves. The position is held by the window's bar alone and read from there; a changed count or
 * page reaches the bar only through Apply.
 */
#include "system_libraries/crayfish/window_scroll.h"

#include "platform/window/scroll_bar.h"

namespace crayfish {

namespace pw = platform::window;

void CWindowScroll::Apply(platform::WindowHandle window) const {
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage;
    info.min = 0;
    info.max = RangeMax();
    info.page = static_cast<unsigned>(m_page > 0 ? m_page : 0);
    pw::SetScrollInfo(window, m_bar, info);
}

int CWindowScroll::GetPos(platform::WindowHandle window) const {
    return pw::GetScrollPos(window, m_bar);
}

// With 10 items RangeMax() is 9, so a target of 9 or more ends at 8, whereas ScrollToEnd asks for
// 9.
void CWindowScroll::MoveTo(platform::WindowHandle window, int pos) const {
    if (pos < 0)
        pos = 0;
    if (pos >= RangeMax())
        pos = RangeMax() - 1;
    pw::SetScrollPos(window, m_bar, pos);
}

void CWindowScroll::ScrollToEnd(platform::WindowHandle window) const {
    if (RangeMax() > 0)
        pw::SetScrollPos(window, m_bar, RangeMax());
}

// True means the code was handled, even when the bounds in MoveTo left the position where it was.
bool CWindowScroll::Request(platform::WindowHandle window, int code, int track) const {
    const int pos = GetPos(window);
    switch (code) {
        case pw::scroll::kLineUp:
        case pw::scroll::kTop:
            MoveTo(window, pos - 1);
            return true;
        case pw::scroll::kLineDown:
        case pw::scroll::kBottom:
            MoveTo(window, pos + 1);
            return true;
        case pw::scroll::kPageUp:
            MoveTo(window, pos - m_page);
            return true;
        case pw::scroll::kPageDown:
            MoveTo(window, pos + m_page);
            return true;
        case pw::scroll::kThumbTrack:
            MoveTo(window, track);
            return true;
        default:
            return false;
    }
}

}  // namespace crayfish
