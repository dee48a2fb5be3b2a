/*
 * Answers one held-key query by ruling keys out in turn; nothing is stored between calls.
 */
#include "main_system/game_key_state.h"

#include "foundation/contracts/main_system_interfaces.h"
#include "platform/window/window.h"

namespace mainsystem {

namespace {

constexpr int kFirstIgnoredKey = 121;  // F10
constexpr int kLastIgnoredKey = 135;   // F24

}  // namespace

bool IsGameKeyDown(IWindowActiveState& window, IInputDevice& input, int virtualKey) {
    if (!window.IsWindowActive())
        return false;
    if (virtualKey >= kFirstIgnoredKey && virtualKey <= kLastIgnoredKey)
        return false;
    // Only bit 0x8000 decides; the other bits of the returned state are ignored.
    if (!(platform::window::GetKeyState(virtualKey) & 0x8000))
        return false;
    namespace vk = platform::window::vk;
    if (virtualKey == vk::kLButton || virtualKey == vk::kRButton || virtualKey == vk::kMButton) {
        int x = 0;
        int y = 0;
        // The coordinates are thrown away: only the result matters, false when the cursor is off
        // the game screen.
        return input.GetCursorPos(&x, &y);
    }
    return true;
}

}  // namespace mainsystem
