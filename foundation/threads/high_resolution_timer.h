#pragma once

#include <cstdint>

namespace win32only {

// One reading of the performance counter: CLOCK_MONOTONIC in nanoseconds, so
// the frequency is 1e9 counts a second for every timer of the process.
class CHighResolutionTimer {
public:
    // Takes a reading now.
    void Query();
    // Counts from `earlier`'s reading to this one's.
    std::int64_t CountsSince(const CHighResolutionTimer& earlier) const { return m_count - earlier.m_count; }
    static std::int64_t GetFrequency();
    // The counter now.
    static std::int64_t Now();

private:
    std::int64_t m_count = 0;
};

}  // namespace win32only
