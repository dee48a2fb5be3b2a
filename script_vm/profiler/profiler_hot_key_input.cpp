/*
 * Reads the two profiler hot keys through the input interface, checking binding, then window, then
 * key, and stopping at the first that fails.
 */
#include "script_vm/profiler/profiler_hot_key_input.h"

namespace kolm3vm {

namespace {

bool IsHotKeyDown(IProfilerHotKeyInput& input, int virtualKey) {
    return input.BindInput() && input.IsWindowActive() && input.IsKeyHeld(virtualKey);
}

}  // namespace

bool AreProfilerHotKeysDown(IProfilerHotKeyInput* input) {
    return input && IsHotKeyDown(*input, kProfilerHotKeyFirst) && IsHotKeyDown(*input, kProfilerHotKeySecond);
}

}  // namespace kolm3vm
