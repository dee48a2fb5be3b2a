#pragma once

// The window tests' recording window procedure: every message it is handed is
// kept in Seen() (cleared by each test before it looks), then handled as
// DefWindowProc handles it. Pump dispatches what is queued.
#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace windowtest {

inline std::vector<platform::window::Message>& Seen() {
    static std::vector<platform::window::Message> seen;
    return seen;
}

inline platform::window::LResult Recording(platform::WindowHandle window, std::uint32_t message,
                                           platform::window::WParam first, platform::window::LParam second) {
    Seen().push_back({window, message, first, second});
    return platform::window::DefWindowProc(window, message, first, second);
}

inline void Pump() {
    platform::window::Message m;
    while (platform::window::PeekMessage(m))
        platform::window::DispatchMessage(m);
}

}  // namespace windowtest
