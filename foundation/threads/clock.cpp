#include "foundation/threads/clock.h"

#include <ctime>
#include <mutex>

namespace {

std::uint32_t ReadMonotonicMillis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t millis =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(millis);  // the counter is 32 bits wide and wraps
}

struct ClockState {
    std::mutex mutex;
    common::TimeSource source = nullptr;
    std::uint32_t last = 0;
};

ClockState& State() {
    static ClockState state;
    return state;
}

std::mutex g_periodMutex;
std::uint32_t g_period = 0;

}  // namespace

namespace common {

std::uint32_t GetTime() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::uint32_t reading = state.source ? state.source() : ReadMonotonicMillis();
    const std::uint32_t behind = state.last - reading;  // modulo 2^32
    // Below the last value but within half the counter's range: a reading that
    // lagged (another core, a coarser source); hold the last value. Further
    // back than that, the counter has wrapped and time went on.
    if (reading < state.last && behind < 0x80000000u)
        return state.last;
    state.last = reading;
    return reading;
}

void SetTimeSource(TimeSource source) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.source = source;
    state.last = 0;
}

}  // namespace common

namespace thread {

std::uint32_t SetMinimumTimerPeriod() {
    std::lock_guard<std::mutex> lock(g_periodMutex);
    // Linux timers and sleeps are already fine-grained: there is no period to
    // request or end. Only the bookkeeping remains, so shut-down stays as
    // designed. The period is the clock's resolution in whole milliseconds.
    timespec resolution{};
    std::uint32_t period = 1;
    if (clock_getres(CLOCK_MONOTONIC, &resolution) == 0) {
        const std::uint64_t nanos = static_cast<std::uint64_t>(resolution.tv_sec) * 1000000000u +
                                    static_cast<std::uint64_t>(resolution.tv_nsec);
        const std::uint64_t millis = (nanos + 999999u) / 1000000u;
        if (millis > 1)
            period = static_cast<std::uint32_t>(millis);
    }
    g_period = period;
    return period;
}

void EndMinimumTimerPeriod() {
    std::lock_guard<std::mutex> lock(g_periodMutex);
    g_period = 0;
}

std::uint32_t GetMinimumTimerPeriod() {
    std::lock_guard<std::mutex> lock(g_periodMutex);
    return g_period;
}

}  // namespace thread
