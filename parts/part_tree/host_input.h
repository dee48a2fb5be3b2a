#pragma once

namespace partsengine {

// What the parts engine reads of the host: the cursor, the wheel, the keys and
// the game screen's size. The controllers, their input sources, the widgets
// and the part models all read through the one registered host input; whoever
// creates the parts engine registers it (CMainSystemInput in the program).
class IHostInput {
public:
    // The cursor in game-screen pixels; false while input cannot be read,
    // the game window is inactive or the cursor is off the game screen.
    virtual bool GetCursorPos(int& x, int& y) = 0;
    // The wheel's notch counts; false when there is no wheel.
    virtual bool GetWheel(int& forward, int& backward) = 0;
    // The key (a virtual-key code, the mouse buttons 1, 2 and 4 included)
    // is down for the game.
    virtual bool IsKeyDown(int virtualKey) = 0;
    // The game screen's size; false (and 0 x 0) while there is none.
    virtual bool GetScreenSize(int& width, int& height) = 0;

protected:
    virtual ~IHostInput() = default;
};

// The registered host input, else one that reads nothing: no cursor, no
// wheel, every key up and a 0 x 0 screen. Never null.
IHostInput& GetHostInput();
// Borrowed; null goes back to the host input that reads nothing.
void SetHostInput(IHostInput* input);

}  // namespace partsengine
