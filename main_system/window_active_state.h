#pragma once

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

// Whether the main window is the active one, as its activation messages said.
class CWindowActiveState : public IWindowActiveState {
public:
    CWindowActiveState() = default;
    ~CWindowActiveState() override = default;

    bool IsWindowActive() override { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    bool m_active = false;
};

}  // namespace kolm0
