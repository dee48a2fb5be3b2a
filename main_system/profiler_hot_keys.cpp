/*
 * Answers window-focus and key queries from the active-state object and the platform's key state.
 */
#include "main_system/profiler_hot_keys.h"

#include "foundation/contracts/main_system_interfaces.h"
#include "platform/window/window.h"

namespace kolm0 {

bool CProfilerHotKeys::IsWindowActive() {
    // Without an active-state object the window counts as inactive.
    return m_activeState && m_activeState->IsWindowActive();
}

bool CProfilerHotKeys::IsKeyHeld(int virtualKey) {
    // The high bit marks a key that is down now; the other bits are ignored.
    return (platform::window::GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace kolm0
