#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/gl_context.h"
#include "platform/host/menu_bar.h"

// One window of the host's window system as the desktop module makes it (an
// SDL window with an OpenGL 3.3 core context). The window stand-in (window.h)
// owns it and speaks to it only through this class. Texts in UTF-8. Window
// thread only.
namespace platform::window {

struct HostWindowParams {
    std::string title;  // UTF-8
    int x = 0;          // client area's top-left on the screen
    int y = 0;
    int width = 1;  // client size, the menu bar excluded
    int height = 1;
    bool resizable = true;
};

class IHostWindow {
public:
    virtual ~IHostWindow() = default;
    // The id that HostEvent::hostWindow names this window by.
    virtual std::uint32_t Id() = 0;
    virtual void SetTitle(const std::string& utf8) = 0;
    virtual void Show(bool shown) = 0;
    virtual void Minimise() = 0;
    virtual void Maximise() = 0;
    virtual void Restore() = 0;
    virtual void Raise() = 0;
    // Client area (menu bar excluded): position on the screen and size.
    virtual void SetClientRect(int x, int y, int width, int height) = 0;
    virtual void GetClientRect(int& x, int& y, int& width, int& height) = 0;
    // Full screen: 0 off, 1 the screen's mode (exclusive), 2 the desktop's size.
    virtual bool SetFullScreen(int kind) = 0;
    virtual void CaptureMouse(bool captured) = 0;
    // The menu bar drawn at the top (none when `items` is empty); a chosen
    // item comes back as a HostEventKind::kCommand event.
    virtual void SetMenuBar(const std::vector<MenuBarItem>& items) = 0;
    virtual int MenuBarHeight() = 0;
    // A strip of menu items drawn over the client area with its top at row
    // `y` (negative while it slides in), the client size unchanged; none when
    // `items` is empty. Its commands come back as command events.
    virtual void SetMenuStrip(const std::vector<MenuBarItem>& items, int y) = 0;
    // Shows `items` as a pop-up at the client point; the choice comes back as
    // a command event.
    virtual void TrackPopup(const std::vector<MenuBarItem>& items, int x, int y) = 0;
    // Opens the pop-up of the bar's item `index` (of the items last set), as
    // a click on it would, at the next frame drawn.
    virtual void OpenMenu(int index) = 0;
    // The window's OpenGL context; null when it has none.
    virtual IGLContext* GLContext() = 0;
    // Where the input method shows its composition: a rectangle in window
    // pixels (the bar included).
    virtual void SetTextInputRect(int x, int y, int width, int height) = 0;
    // Whether the screen may blank while this window runs (the host's
    // screensaver is one for the whole display).
    virtual void AllowScreenSaver(bool allowed) = 0;
    // Shows a 32-bit client picture (B, G, R, A bytes, rows top to bottom)
    // 1:1 at the client's top-left, under the bar, and swaps; the OpenGL
    // context current before stays current. `readBack` (width x height, or
    // null) receives the client rows as drawn, just before the swap. False
    // when it cannot be drawn.
    virtual bool PresentPicture(const std::uint32_t* pixels, int width, int height,
                                std::uint32_t* readBack) = 0;
    // The window's icon from a 32-bit picture (B, G, R, A bytes, rows top to
    // bottom).
    virtual void SetIcon(const std::uint32_t* pixels, int width, int height) = 0;
};

}  // namespace platform::window
