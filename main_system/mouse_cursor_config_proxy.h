#pragma once

#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/window_mouse_cursor.h"

namespace kolm0 {

// The cursor-hiding settings (IMouseCursorConfig), forwarded to the input
// service's cursor object while the main window has one attached; without
// one every call answers false.
class CMouseCursorConfigProxy : public IMouseCursorConfig {
public:
    CMouseCursorConfigProxy() = default;
    ~CMouseCursorConfigProxy() override = default;

    void SetCursor(IWindowMouseCursor* cursor) { m_cursor = cursor; }

    // Kind 0..2, non-zero for on; false for another kind.
    bool Set(int kind, int value) override {
        return m_cursor != nullptr && m_cursor->SetSetting(kind, value != 0);
    }
    // Writes 1 or 0; false for another kind or a null pointer.
    bool Get(int kind, int* value) override {
        bool on = false;
        if (m_cursor == nullptr || value == nullptr || !m_cursor->GetSetting(kind, on))
            return false;
        *value = on ? 1 : 0;
        return true;
    }

private:
    IWindowMouseCursor* m_cursor = nullptr;
};

}  // namespace kolm0
