#pragma once

#include <cstdint>

#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// The mouse state of one window, kept by its owner from the window's mouse
// messages: On(message, ...) does what every owner does with them.
class CMouse {
public:
    virtual ~CMouse() = default;

    // kMouseMove: asks for one kMouseLeave when none is pending, shifts the
    // last position into the previous one and stores the new one (client
    // coordinates). kLButtonDown / kLButtonUp: the previous button state
    // takes the current one, which becomes down / up. kMouseLeave: inside
    // is cleared. Other messages change nothing.
    // kLButtonDown also marks the press as not yet seen (Press).
    void On(WindowHandle window, std::uint32_t message, LParam second);
    // A press of the left button (kLButtonDown): previous = button, button
    // down, and the press is kept for the next refresh.
    void Press();
    // The button as a refresh sees it, once a refresh: down while it is
    // held, and also when it was pressed since the last refresh and is
    // already up again, so that a press and release between two refreshes
    // still counts as one click. Clears the kept press.
    bool TakeButtonDown();

    bool m_buttonDown = false;
    bool m_previousButtonDown = false;
    int m_x = 0;
    int m_y = 0;
    int m_previousX = 0;
    int m_previousY = 0;
    bool m_inside = false;  // a kMouseLeave request is pending
    bool m_pressPending = false;  // pressed since the last TakeButtonDown
};

}  // namespace inspectorkit
