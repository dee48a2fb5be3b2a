#pragma once

#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/window_mouse_cursor.h"

namespace kolm0 {

// Cursor hiding requested by the game (IHideMouseCursorByGame), forwarded to
// the input service's cursor object while the main window has one attached;
// until then requests are dropped and nothing is hidden.
class CHideMouseCursorByGameProxy : public IHideMouseCursorByGame {
public:
    CHideMouseCursorByGameProxy() = default;
    ~CHideMouseCursorByGameProxy() override = default;

    void SetCursor(IWindowMouseCursor* cursor) { m_cursor = cursor; }

    void SetHide(bool hide) override {
        if (m_cursor != nullptr)
            m_cursor->SetHideByGame(hide);
    }
    bool IsHidden() override { return m_cursor != nullptr && m_cursor->IsHiddenByGame(); }

private:
    IWindowMouseCursor* m_cursor = nullptr;
};

}  // namespace kolm0
