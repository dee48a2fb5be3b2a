#pragma once

#include "parts/part_tree/host_input.h"

class IInputDevice;
class IMouseWheel;
class IWindowActiveState;

namespace partsengine {

// The host input as the main system hands it out by id. The window's input
// device, wheel and activity are bound together by the first read that finds
// them and kept from then on; the keys are the window layer's key state; the
// game screen's size is asked of the main window on every read.
class CMainSystemInput final : public IHostInput {
public:
    // True at once when bound. Otherwise asks the registered main system for
    // the input device, the wheel and the window activity; stays unbound (and
    // tries again on the next read) without a main system, an input device or
    // the window activity. The wheel may stay null.
    bool Bind();
    bool IsBound() const { return m_bound; }

    bool GetCursorPos(int& x, int& y) override;
    bool GetWheel(int& forward, int& backward) override;
    // Down only while bound and the game window is active. F10 to F24 (121
    // to 135) are always up, as they belong to the window's own shortcuts; the
    // mouse buttons count only while the cursor is on the game screen.
    bool IsKeyDown(int virtualKey) override;
    bool GetScreenSize(int& width, int& height) override;

private:
    bool m_bound = false;
    IInputDevice* m_inputDevice = nullptr;
    IMouseWheel* m_mouseWheel = nullptr;
    IWindowActiveState* m_windowActive = nullptr;
};

}  // namespace partsengine
