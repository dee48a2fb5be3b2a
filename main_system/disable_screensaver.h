#pragma once

#include <cstdint>

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

// Keeps the screensaver away while a caller repeats SetDisable(true) at least
// every 30 seconds (IDisableScreensaver).
class CDisableScreensaver : public IDisableScreensaver {
public:
    static constexpr std::uint32_t kHoldMilliseconds = 29999;

    CDisableScreensaver() = default;
    ~CDisableScreensaver() override = default;

    void SetDisable(bool disable) override;
    // False when clear, or when more than 29,999 ms passed since the last request.
    bool IsDisabled() override;

private:
    bool m_disabled = false;
    std::uint32_t m_lastRequest = 0;
};

}  // namespace kolm0
