#include "script_vm/profiler_clock.h"

#include <time.h>

namespace kolm3vm {

namespace {

class CMonotonicClock : public IProfilerClock {
public:
    std::uint64_t Now() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
    }
    std::uint64_t GetFrequency() override { return 1000000000u; }
};

}  // namespace

IProfilerClock& GetMonotonicProfilerClock() {
    static CMonotonicClock clock;
    return clock;
}

}  // namespace kolm3vm
