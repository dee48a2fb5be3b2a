#pragma once

#include <cstdint>

#include "foundation/contracts/main_system_services.h"

namespace sealengine {

// The engine's frame clock over the main system's millisecond timer. The
// engine advances it once per model step; the step is what the scene moves by.
class CTimer {
public:
    CTimer() = default;
    virtual ~CTimer() = default;

    void SetTimer(ITimer* timer) { m_timer = timer; }
    // The next step is 1.
    void Reset() { m_lastTime = 0; }

    // Reads the time (0 without a timer) and stores the step since the last
    // read: 1 after a reset or when no time passed, at most 100, and 100 for a
    // clock that went backwards, so that a stall never throws the scene far.
    int Advance();
    int GetStep() const { return m_step; }

private:
    ITimer* m_timer = nullptr;
    std::uint32_t m_lastTime = 0;
    int m_step = 1;
};

}  // namespace sealengine
