#pragma once

// The inspector window tests' clock for the window timers, and the pump that
// dispatches what is queued.
#include <cstdint>

#include "platform/window/window.h"

namespace inspectortest {

inline std::uint64_t g_now = 1000;
inline std::uint64_t TestClock() {
    return g_now;
}

inline void Pump() {
    platform::window::Message m;
    while (platform::window::PeekMessage(m))
        platform::window::DispatchMessage(m);
}

}  // namespace inspectortest
