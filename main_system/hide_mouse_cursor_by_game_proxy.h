#pragma once

#include "main_system/main_system_interfaces.h"

namespace kolm0 {

// Cursor hiding requested by the game (IHideMouseCursorByGame). The input
// service's cursor object joins with the input issue; until the window is
// attached to one, requests are dropped and nothing is hidden.
class CHideMouseCursorByGameProxy : public IHideMouseCursorByGame {
public:
    CHideMouseCursorByGameProxy() = default;
    ~CHideMouseCursorByGameProxy() override = default;

    void SetHide(bool) override {}
    bool IsHidden() override { return false; }
};

}  // namespace kolm0
