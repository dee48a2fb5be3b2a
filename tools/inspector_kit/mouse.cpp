/*
 * Folds window messages into a polled mouse state: messages update position and button as they
 * arrive, and a refresh collects the button through TakeButtonDown.
 */
#include "tools/inspector_kit/mouse.h"

namespace inspectorkit {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

}  // namespace

void CMouse::On(WindowHandle window, std::uint32_t message, LParam second) {
    switch (message) {
        case msg::kMouseMove:
            // Leave tracking is asked for once per entry; kMouseLeave clears the flag, so the next
            // move asks again.
            if (!m_inside)
                pw::TrackMouseEvent(window);
            m_previousX = m_x;
            m_previousY = m_y;
            m_x = pw::PointX(second);
            m_y = pw::PointY(second);
            m_inside = true;
            break;
        case msg::kLButtonDown:
            Press();
            break;
        case msg::kLButtonUp:
            m_previousButtonDown = m_buttonDown;
            // The pending press is left alone here: after a quick press and release TakeButtonDown
            // still answers true once, then false.
            m_buttonDown = false;
            break;
        case msg::kMouseLeave:
            m_inside = false;
            break;
        default:
            break;
    }
}

void CMouse::Press() {
    m_previousButtonDown = m_buttonDown;
    m_buttonDown = true;
    m_pressPending = true;
}

bool CMouse::TakeButtonDown() {
    const bool down = m_buttonDown || m_pressPending;
    m_pressPending = false;
    return down;
}

}  // namespace inspectorkit
