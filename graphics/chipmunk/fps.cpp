#include "graphics/chipmunk/fps.h"

#include "foundation/threads/clock.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace chipmunk {

void CFPS::Tick() {
    ++m_count;
    const std::uint32_t now = m_timer ? m_timer->GetTime() : common::GetTime();
    // Unsigned: a clock that wrapped still gives the true elapsed time.
    const std::uint32_t elapsed = now - m_lastTime;
    if (elapsed < 1000)
        return;
    m_rate = static_cast<float>(static_cast<double>(m_count) * 1000.0 / static_cast<double>(elapsed));
    m_count = 0;
    m_lastTime = now;
}

}  // namespace chipmunk
