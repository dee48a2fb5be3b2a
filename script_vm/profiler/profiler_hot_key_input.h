#pragma once

namespace kolm3vm {

// What the message pump's profiler hot keys read in debug mode. The program
// hands the machine one (the input engine and the main window stand behind
// it); without one the keys are never down.
class IProfilerHotKeyInput {
public:
    // Binds the input engine on first need; false while it cannot be bound.
    virtual bool BindInput() = 0;
    // The main window is the active one (as the bound input engine sees it).
    virtual bool IsWindowActive() = 0;
    // The key's state has its high bit set.
    virtual bool IsKeyHeld(int virtualKey) = 0;

protected:
    virtual ~IProfilerHotKeyInput() = default;
};

// The two hot keys, looked at in this order.
inline constexpr int kProfilerHotKeyFirst = 0xBA;   // ";:"
inline constexpr int kProfilerHotKeySecond = 0xBB;  // "+"

// Both keys count as down, each while the input engine is bound and the
// window active; the second key is looked at only when the first is down.
bool AreProfilerHotKeysDown(IProfilerHotKeyInput* input);

}  // namespace kolm3vm
