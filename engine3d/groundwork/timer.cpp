#include "engine3d/groundwork/timer.h"

namespace sealengine {

int CTimer::Advance() {
    const std::uint32_t now = m_timer ? m_timer->GetTime() : 0;
    if (m_lastTime == 0) {
        m_step = 1;
    } else {
        // Unsigned: a clock that went backwards gives a huge step.
        const std::uint32_t elapsed = now - m_lastTime;
        m_step = elapsed == 0 ? 1 : elapsed > 100 ? 100 : static_cast<int>(elapsed);
    }
    m_lastTime = now;
    return m_step;
}

}  // namespace sealengine
