#pragma once

#include <cstdint>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#define KOLM3VM_PROFILER_COUNTER 1
#else
#define KOLM3VM_PROFILER_COUNTER 0
#endif

namespace kolm3vm {

// Where the call profiler takes its stamps: a counter that only grows, and
// its ticks per second. Tests put a counter of their own in its place.
class IProfilerClock {
public:
    virtual std::uint64_t Now() = 0;
    // Ticks per second; never 0.
    virtual std::uint64_t GetFrequency() = 0;

protected:
    virtual ~IProfilerClock() = default;
};

// The performance counter (win32only::CHighResolutionTimer).
IProfilerClock& GetMonotonicProfilerClock();

// The profiler's own clock: the processor's time-stamp counter where it runs
// at one rate whatever the core's speed or sleep state, else the performance
// counter. A counter read costs a fraction of a performance counter read.
class CProcessorProfilerClock final : public IProfilerClock {
public:
    std::uint64_t Now() override;
    // The counter's rate, measured once against the performance counter
    // over at least kCalibrationNanoseconds from the first reading (the
    // first answer waits out what is left of them); the performance
    // counter's frequency when the counter is not used.
    std::uint64_t GetFrequency() override;

    // Settled on the first call for the whole process: the counter is read
    // (and its calibration begins).
    bool ReadsCounter();
#if KOLM3VM_PROFILER_COUNTER
    // The counter itself, for a caller that knows ReadsCounter() is true.
    static std::uint64_t ReadCounter() {
        return __builtin_ia32_rdtsc();
    }
#endif

    static constexpr std::uint64_t kCalibrationNanoseconds = 20'000'000;
};

CProcessorProfilerClock& GetProcessorProfilerClock();

// A /proc/cpuinfo text's first "flags" line names both constant_tsc and
// nonstop_tsc: the counter keeps one rate through frequency changes and
// sleep states.
bool HasInvariantCounter(std::string_view cpuinfo);

// Counter ticks per second from two moments (counter, nanoseconds) of one
// clock; 0 when no time passed between them.
std::uint64_t TicksPerSecond(std::uint64_t fromTicks, std::int64_t fromNanoseconds, std::uint64_t toTicks,
                             std::int64_t toNanoseconds);

}  // namespace kolm3vm
