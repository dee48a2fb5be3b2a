#pragma once

#include <functional>

#include "script_vm/profiler/profiler_hot_key_input.h"

class IWindowActiveState;

namespace kolm0 {

// The profiler hot keys as the main system reads them: the input engine's
// binding (through the program's registration), the main window's active
// state and the window stand-in's key state.
class CProfilerHotKeys : public kolm3vm::IProfilerHotKeyInput {
public:
    // `bind` is asked on every look; empty: no input engine, never bound.
    CProfilerHotKeys(std::function<bool()> bind, IWindowActiveState* activeState)
        : m_bind(std::move(bind)), m_activeState(activeState) {}
    ~CProfilerHotKeys() override = default;

    bool BindInput() override { return m_bind && m_bind(); }
    bool IsWindowActive() override;
    bool IsKeyHeld(int virtualKey) override;

private:
    std::function<bool()> m_bind;
    IWindowActiveState* m_activeState;
};

}  // namespace kolm0
