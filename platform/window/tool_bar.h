#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

// The tool bar of the tool windows, a control drawn by us into the tool
// window's canvas: a row of flat buttons with pictures from one image strip,
// docked at the top of its parent's client area. A click sends the parent
// kCommand with the button's command (second parameter: the tool bar); a
// check button also toggles its checked state. Resting the mouse on a
// button for half a second shows its tool tip below it. Window thread only.
namespace platform::window {

namespace toolbar {
inline constexpr int kStyleButton = 0x00;
inline constexpr int kStyleSeparator = 0x01;
inline constexpr int kStyleCheck = 0x02;
inline constexpr int kStateChecked = 0x01;
inline constexpr int kStateEnabled = 0x04;
inline constexpr int kSeparatorWidth = 8;
inline constexpr int kTipDelay = 500;  // milliseconds of the timer clock
// first: the command; second: 1 to enable or check, 0 to clear.
inline constexpr std::uint32_t kEnableButton = msg::kUser + 1;
inline constexpr std::uint32_t kCheckButton = msg::kUser + 2;
// first: the command; the result is nonzero when checked.
inline constexpr std::uint32_t kIsButtonChecked = msg::kUser + 10;
// first: the index; second: Rect* to fill (client coordinates).
inline constexpr std::uint32_t kGetItemRect = msg::kUser + 29;
}  // namespace toolbar

struct ToolBarButton {
    int image = 0;    // the picture's index in the strip
    int command = 0;  // 0 for a separator
    int state = toolbar::kStateEnabled;
    int style = toolbar::kStyleButton;
    std::string tip;  // Shift-JIS; empty for none
};

struct ToolBarParams {
    WindowHandle parent = kNoWindow;
    std::uint32_t style = 0;  // style::kVisible
    int id = 0;
    // The image strip: `imageCount` pictures of imageWidth x imageHeight side
    // by side, 32-bit (B, G, R, A; alpha 0 shows the button's face).
    std::vector<std::uint32_t> images;
    int imageCount = 0;
    int imageWidth = 16;
    int imageHeight = 15;
    std::vector<ToolBarButton> buttons;
};

// A tool bar docked at the top of its parent; it docks again whenever it
// gets kSize. Each button is 7 pixels wider and higher than its picture, the
// bar 4 pixels higher than a button. kNoWindow when it cannot be made.
WindowHandle CreateToolBar(const ToolBarParams& params);
// The tool tip shown now (Shift-JIS; empty when none shows), and its window.
std::string ShownToolTip(WindowHandle bar, WindowHandle* tipWindow = nullptr);

}  // namespace platform::window
