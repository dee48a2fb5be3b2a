/*
 * Translates a page and a unit count into the window's scroll bar settings, and scroll requests
 * into a new position. The position itself lives in the window's bar and is read from there each
 * time; the object stores only the settings.
 */
#include "tools/inspector_kit/gui_scroll_bar.h"

namespace inspectorkit {
namespace {

namespace pw = platform::window;

}  // namespace

void CGuiScrollBar::Apply() {
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
    if (m_keepVisible)
        info.mask |= pw::scrollmask::kDisableNoScroll;
    info.min = 0;
    // The range includes its end, so 10 units run from 0 to 9.
    info.max = m_count > 0 ? m_count - 1 : 0;
    info.page = static_cast<unsigned>(m_page > 0 ? m_page : 0);
    // The mask includes the position, so the current one is read and written back; otherwise a
    // refresh would overwrite it with the default.
    info.pos = pw::GetScrollPos(m_window, m_bar);
    pw::SetScrollInfo(m_window, m_bar, info);
}

void CGuiScrollBar::OnScroll(int code) {
    int p = pw::GetScrollPos(m_window, m_bar);
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kAll;
    pw::GetScrollInfo(m_window, m_bar, info);
    switch (code) {
        case pw::scroll::kLineUp:
        case pw::scroll::kTop:
            p -= 1;
            break;
        case pw::scroll::kLineDown:
        case pw::scroll::kBottom:
            p += 1;
            break;
        case pw::scroll::kPageUp:
            p -= static_cast<int>(info.page);
            break;
        case pw::scroll::kPageDown:
            p += static_cast<int>(info.page);
            break;
        case pw::scroll::kThumbTrack:
            // The dragged place comes from the tracking field, as the bar's set position does not
            // follow the thumb by itself.
            p = info.trackPos;
            break;
        default:
            break;
    }
    // A page back from position 3 with a page of 5 gives -2, which becomes 0.
    if (p < info.min)
        p = info.min;
    if (p >= info.max)
        p = info.max - 1;
    pw::SetScrollPos(m_window, m_bar, p);
}

int CGuiScrollBar::GetPos() const {
    return pw::GetScrollPos(m_window, m_bar);
}

}  // namespace inspectorkit
