#pragma once

#include <cstdint>

#include "script_vm/hll_cell.h"

// The script library "ChipmunkSpriteEngine": the frame (view updates, frame
// skipping, pacing, frame-rate figures), the text style, the render mode, the
// draw offset and screen transitions, on the global sprite engine.
namespace chipmunk {

// What the library asks of the scene renderer. The renderer installs its
// operations when it is built into the program; until then the operations
// that build or transition the view answer false.
struct CViewOperations {
    bool (*setRenderMode)(int mode);
    bool (*buildView)();
    bool (*buildViewWithProgress)(float progress);
    bool (*startTransition)(int effect);
    bool (*endTransition)();
};
// Null removes them. The table is borrowed and must outlive its use.
void SetViewOperations(const CViewOperations* operations);

// The pacing sleep in milliseconds; null restores the real one. Tests put a
// recorder here (the clock is the main system's timer, injected likewise).
using SleepFunction = void (*)(std::uint32_t milliseconds);
void SetSleepFunction(SleepFunction sleep);

// One frame of the view: counts it, skips the build while frame skipping
// (nine updates of every ten), else builds; false when the build fails.
bool UpdateView();
// Paces the frame: a pause while the window is inactive (when asked), the
// adaptive wait and 1 ms.
void WaitFrame();
// Turning the adaptive wait on restarts its measuring window; the same value
// again changes nothing.
void SetAdaptiveWait(bool on);
// Turning the second scene off empties it.
void SetSecondSceneEnabled(bool on);
// Freezes the current sprites into the second scene (the old picture of a
// transition); true at once while the second scene is off.
bool CopyToSecondScene();

// Functions 0 to 33; false for any other number. A null string reads as
// empty, a null reference is not written, a null result cell is skipped.
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace chipmunk
