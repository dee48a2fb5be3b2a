#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace win32only {

// Timer 1 of a window: kTimer messages at a fixed interval, fired by the
// message pump (see platform::window::SetTimer).
class CTimer {
public:
    CTimer() = default;
    ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Stops a running timer and starts timer 1 on `window`.
    bool Start(platform::WindowHandle window, std::uint32_t milliseconds);
    void Stop();

    platform::WindowHandle m_window = platform::kNoWindow;
    std::uintptr_t m_id = 0;
};

}  // namespace win32only
