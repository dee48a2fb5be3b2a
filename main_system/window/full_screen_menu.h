#pragma once

#include <cstdint>

#include "platform/handles.h"
#include "platform/window/window.h"

namespace kolm0 {

// The menu of a full-screen window, which has no bar: a strip of the main
// menu over the picture's top rows (platform::window::SetMenuStrip). It opens
// above the screen, slides down over 150 ms, cannot be moved, and closes once
// the cursor is more than one pixel below it or a command was chosen in it.
// The main window drives it from its pump (Slide, CheckClose) with the time
// of common::GetTime.
class CFullScreenMenu {
public:
    static constexpr std::uint32_t kSlideMilliseconds = 150;

    CFullScreenMenu() = default;
    virtual ~CFullScreenMenu();
    CFullScreenMenu(const CFullScreenMenu&) = delete;
    CFullScreenMenu& operator=(const CFullScreenMenu&) = delete;

    // Opens the strip with the main window's menu (shared, not owned), its top
    // one strip height above the client. False while it is open already or
    // without a window.
    bool Show(platform::WindowHandle mainWindow, platform::window::MenuHandle menu);
    // Moves the strip down while the slide lasts; at its end it rests at row 0.
    void Slide();
    // Closes the strip when the cursor is more than one pixel below it.
    void CheckClose();
    void Close();

    bool IsClosed() const { return m_closed; }
    bool IsShown() const { return m_shown; }
    int GetY() const { return m_y; }
    int GetHeight() const { return m_height; }

private:
    void Place(int y);

    platform::WindowHandle m_window = platform::kNoWindow;
    platform::window::MenuHandle m_menu = 0;
    std::uint32_t m_start = 0;
    bool m_shown = false;
    bool m_closed = true;
    int m_width = 0;
    int m_height = 0;
    int m_y = 0;
};

}  // namespace kolm0
