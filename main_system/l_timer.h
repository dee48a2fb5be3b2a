#pragma once

#include <cstdint>

#include "foundation/contracts/main_system_services.h"

namespace kolm0 {

// The game timer: milliseconds since the main system started (ITimer). The
// start is taken once per process, so the count carries on across resets.
class LTimer : public ITimer {
public:
    LTimer() = default;
    ~LTimer() override = default;

    void SetStartTime(std::uint32_t start) { m_start = start; }
    // common::GetTime minus the start, wrapping.
    std::uint32_t GetTime() override;

private:
    std::uint32_t m_start = 0;
};

}  // namespace kolm0
