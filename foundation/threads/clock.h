#pragma once

#include <cstdint>

namespace common {

// Milliseconds of the platform's millisecond clock, never going backwards: a
// reading slightly below the last value returned gives that value again. The
// 32-bit counter wraps after about 49.7 days; a reading far below the last one
// (2^31 ms or more back) is that wrap and is returned as progress, so the
// clock keeps running instead of freezing. Safe from any thread.
std::uint32_t GetTime();

// The raw reading GetTime builds on. Tests may replace it to drive GetTime
// through a wrap or a backwards step; null restores the platform clock.
// Replacing it also forgets the last value returned.
using TimeSource = std::uint32_t (*)();
void SetTimeSource(TimeSource source);

}  // namespace common

namespace thread {

// Raises the timer resolution to the finest period the platform offers and
// remembers it so that shut-down can end it; a period begun before is ended
// first. Returns the period in milliseconds.
std::uint32_t SetMinimumTimerPeriod();

// Ends the period begun by SetMinimumTimerPeriod, if any.
void EndMinimumTimerPeriod();

// The period in force (milliseconds), 0 when none was begun.
std::uint32_t GetMinimumTimerPeriod();

// Waits until the process with this id has ended. True at once when no such
// process can be reached (including ids that do not name a single process,
// such as 0); false when its state cannot be read. Polls with a short sleep.
bool WaitForProcessExit(std::uint32_t processId);

}  // namespace thread
