/*
 * Gives the clock's time as a distance from the stored start.
 */
#include "main_system/l_timer.h"

#include "foundation/threads/clock.h"

namespace kolm0 {

std::uint32_t LTimer::GetTime() {
    // Start 0xFFFFFFF0 and clock 0x10 give 0x20.
    return common::GetTime() - m_start;
}

}  // namespace kolm0
