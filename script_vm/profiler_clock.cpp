#include "script_vm/profiler_clock.h"

#include "foundation/threads/high_resolution_timer.h"

namespace kolm3vm {

namespace {

// The performance counter every timer of the process reads.
class CHighResolutionClock : public IProfilerClock {
public:
    std::uint64_t Now() override {
        return static_cast<std::uint64_t>(win32only::CHighResolutionTimer::Now());
    }
    std::uint64_t GetFrequency() override {
        return static_cast<std::uint64_t>(win32only::CHighResolutionTimer::GetFrequency());
    }
};

}  // namespace

IProfilerClock& GetMonotonicProfilerClock() {
    static CHighResolutionClock clock;
    return clock;
}

}  // namespace kolm3vm
