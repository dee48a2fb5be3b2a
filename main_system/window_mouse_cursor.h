#pragma once

namespace kolm0 {

// The input service's mouse cursor as the main window drives it: it follows
// the mouse, hides itself while the keyboard is used and knows when a menu is
// open. The input service supplies it (ComponentServices::getMouseCursor);
// without one the window does none of this.
class IWindowMouseCursor {
public:
    virtual ~IWindowMouseCursor() = default;
    // The cursor moved, or the 200 ms tick came: show, hide or move it.
    virtual void Update() = 0;
    // A key went down with the cursor over the client area.
    virtual void CheckIdleHide() = 0;
    virtual void SetMenuOpen(bool open) = 0;
    // Ends a hide the game requested and shows the cursor again.
    virtual void EndGameHide() = 0;
};

}  // namespace kolm0
