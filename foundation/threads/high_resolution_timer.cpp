/*
 * Reads the monotonic clock as one nanosecond count; Query stores a reading so that two timers can
 * be subtracted.
 */
#include "foundation/threads/high_resolution_timer.h"

#include <time.h>

namespace win32only {

std::int64_t CHighResolutionTimer::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t CHighResolutionTimer::GetFrequency() {
    return 1000000000;
}

void CHighResolutionTimer::Query() {
    m_count = Now();
}

}  // namespace win32only
