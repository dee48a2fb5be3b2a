/*
 * Counts wheel notches in two separate totals, forward and backward, that grow until Clear sets
 * both to zero; reading a count does not reset it, so users must call Clear themselves.
 */
#pragma once

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

// Wheel notches counted by the main window (IMouseWheel).
class CMouseWheel : public IMouseWheel {
public:
    CMouseWheel() = default;
    ~CMouseWheel() override = default;

    void Clear() override {
        m_forward = 0;
        m_backward = 0;
    }
    int GetForwardCount() override { return m_forward; }
    int GetBackwardCount() override { return m_backward; }

    void CountForward() { ++m_forward; }
    void CountBackward() { ++m_backward; }

private:
    int m_forward = 0;
    int m_backward = 0;
};

}  // namespace kolm0
