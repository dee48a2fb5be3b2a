/*
 * Stores the time of the latest request and compares it with the clock on each query, so the hold
 * lapses without a timer.
 */
#include "main_system/disable_screensaver.h"

#include "foundation/threads/clock.h"

namespace kolm0 {

void CDisableScreensaver::SetDisable(bool disable) {
    m_disabled = disable;
    if (disable)
        m_lastRequest = common::GetTime();
}

bool CDisableScreensaver::IsDisabled() {
    if (!m_disabled)
        return false;
    return common::GetTime() - m_lastRequest <= kHoldMilliseconds;
}

}  // namespace kolm0
