#pragma once

#include <cstdint>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The script library "ChipmunkSpriteEngine": the frame (view updates, frame
// skipping, pacing, frame-rate figures), the text style, the render mode, the
// draw offset and screen transitions, on the global sprite engine (the view
// and transitions themselves are d3d_view.h's).
namespace chipmunk {

// The pacing sleep in milliseconds; null restores the real one. Tests put a
// recorder here (the clock is the main system's timer, injected likewise).
using SleepFunction = void (*)(std::uint32_t milliseconds);
void SetSleepFunction(SleepFunction sleep);

// The clock of the frame spacing (below): a monotonic time in microseconds,
// and a sleep until such a time. Null restores the real ones (the steady
// clock). Tests put a fake clock here.
using PacingClockFunction = std::int64_t (*)();
using PacingSleepUntilFunction = void (*)(std::int64_t microseconds);
void SetPacingClock(PacingClockFunction now, PacingSleepUntilFunction sleepUntil);

// One frame of the view: counts it, skips the build while frame skipping
// (nine updates of every ten), else builds; false when the build fails.
bool UpdateView();
// Paces the frame: a pause while the window is inactive (when asked), the
// adaptive wait and 1 ms; then, while the adaptive wait is on, the frame
// spacing: no frame ends sooner than 1/90 s after the one before, so that the
// rate stays within the adaptive wait's highest from the first frame on, not
// only once its 1 ms steps have caught up.
void WaitFrame();
// Turning the adaptive wait on restarts its measuring window; the same value
// again changes nothing.
void SetAdaptiveWait(bool on);
// The library's functions 0 to 33 and their dispatcher; false for any other
// number. A missing string measures nothing (0), a null reference is not
// written, a null result cell is skipped, a null argument block reads as zeros.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace chipmunk
