#pragma once

#include <string>
#include <vector>

// A menu as the desktop module draws it: the window stand-in keeps the menus
// themselves (window.h) and hands the module this picture of them whenever
// they change. Plain data: it crosses the module boundary.
namespace platform::window {

// The bar's height in pixels: ImGui's 13-pixel font with a frame padding of
// 3 above and below.
inline constexpr int kMenuBarHeight = 19;

struct MenuBarItem {
    std::string text;  // UTF-8, with "&" marking the access key as in the menus
    int command = 0;   // 16-bit id sent as msg::kCommand when chosen
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    std::vector<MenuBarItem> children;  // a pop-up when not empty
};

}  // namespace platform::window
