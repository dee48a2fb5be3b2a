#pragma once

#include <cstdint>
#include <string>

// One event of the host's window system, as the desktop module hands it to
// the window stand-in and as tests inject it. Plain data: it crosses the
// module boundary. The window stand-in turns it into window messages
// (messages.h); the same events go through the same routing whether the
// window lives in SDL or only in this process.
namespace platform::window {

enum class HostEventKind : int {
    kNone = 0,
    kClose,    // the close box, or Alt+F4 of the window manager
    kResized,  // width, height: the new client size (the menu bar excluded)
    kMoved,    // x, y: the new position of the client's top-left on the screen
    kMinimised,
    kMaximised,
    kRestored,
    kFocusGained,
    kFocusLost,
    kExposed,  // the window must be drawn again
    kKeyDown,  // key: a virtual key (vk::); repeat
    kKeyUp,
    kText,        // text: UTF-8 typed text (one or more characters)
    kEditStart,   // an input-method composition begins
    kEditEnd,     // ... and ends
    kMouseMove,   // x, y: client position (below the menu bar)
    kButtonDown,  // button: 0 left, 1 right, 2 middle; x, y as above
    kButtonUp,
    kWheel,       // wheel: signed notches away from the user (positive) or toward
    kCommand,     // command: a menu or bar item chosen (16-bit id)
    kQuit,        // the whole program was asked to end
    kMenuOpened,  // a menu of the bar (or a pop-up) opened
    kMenuClosed,  // ... and every one is closed again
    kMouseLeft,   // the mouse left the window's client area
};

struct HostEvent {
    HostEventKind kind = HostEventKind::kNone;
    // The module's id of the window; 0 when the event is not a window's.
    std::uint32_t hostWindow = 0;
    int key = 0;
    bool repeat = false;
    int button = 0;
    // kButtonDown / kButtonUp: the host's count of quick presses in one
    // place (1 a single press, 2 the second of a double click, ...).
    int clicks = 1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int wheel = 0;
    int command = 0;
    std::string text;
};

}  // namespace platform::window
