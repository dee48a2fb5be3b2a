#pragma once

class IInputDevice;
class IWindowActiveState;

namespace mainsystem {

// Whether a key counts as held for the game: never while the game window is
// inactive, never for F10 to F24, and a mouse button only while the cursor is
// on the game screen.
bool IsGameKeyDown(IWindowActiveState& window, IInputDevice& input, int virtualKey);

}  // namespace mainsystem
