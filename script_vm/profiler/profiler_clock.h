#pragma once

#include <cstdint>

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

}  // namespace kolm3vm
