#pragma once

#include <cstdint>

#include "platform/handles.h"
#include "platform/window/messages.h"

namespace win32only {

// Receives every message of the windows it is given to (see CWindow).
class CWindowCallback {
public:
    virtual platform::window::LResult OnMessage(platform::WindowHandle window, std::uint32_t message,
                                                platform::window::WParam first,
                                                platform::window::LParam second) = 0;
    virtual ~CWindowCallback() = default;
};

}  // namespace win32only
