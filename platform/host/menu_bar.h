#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A menu as the desktop module draws it: the window stand-in keeps the menus
// themselves (window.h) and hands the module this picture of them whenever
// they change. Plain data: it crosses the module boundary.
namespace platform::window {

// The bar's height in pixels: the menus' 16-pixel font (the tool windows'
// text height) with a frame padding of 3 above and below.
inline constexpr int kMenuFontPixels = 16;
inline constexpr int kMenuBarHeight = kMenuFontPixels + 2 * 3;

struct MenuBarItem {
    std::string text;  // UTF-8, with "&" marking the access key as in the menus
    int command = 0;   // 16-bit id sent as msg::kCommand when chosen
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    std::vector<MenuBarItem> children;  // a pop-up when not empty
};

// A menu item's text as the desktop shows it. The menus are written as the
// host's resources write them: "&" marks the access key ("ｼｽﾃﾑ(&S)"; "&&" is
// an "&" of the text) and the accelerator follows the label after a tab or,
// as the system's menus have it, after a run of spaces ("画像保存(&S)...
// Alt+S"). Works on UTF-8 and on Shift-JIS alike: "&", the tab and the space
// are never the trail byte of a double-byte character.
struct MenuText {
    std::string label;                           // without the marks
    std::size_t mark = std::string::npos;        // byte offset in `label` of the marked character
    std::size_t markLength = 0;                  // its bytes (a UTF-8 character whole)
    char key = 0;                                // its key, 'A'-'Z' or '0'-'9'; 0 for none or another character
    std::string shortcut;                        // the accelerator column ("Alt+S"); empty for none
};

// The key that an access-key character stands for: 'A'-'Z' for a letter of
// either case, '0'-'9' for a digit, else 0.
inline char MenuKeyOf(char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return c;
    return 0;
}

inline MenuText SplitMenuText(std::string_view text) {
    MenuText out;
    // The accelerator: after the first tab, else after the last run of two
    // or more spaces that has text after it.
    std::string_view label = text;
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    };
    if (const std::size_t tab = text.find('\t'); tab != std::string_view::npos) {
        label = text.substr(0, tab);
        out.shortcut = std::string(trim(text.substr(tab + 1)));
    } else {
        const std::string_view whole = trim(text);
        const std::size_t gap = whole.rfind("  ");
        if (gap != std::string_view::npos && gap > 0) {
            label = whole.substr(0, gap);
            out.shortcut = std::string(trim(whole.substr(gap)));
        }
    }
    while (!label.empty() && label.back() == ' ')
        label.remove_suffix(1);
    out.label.reserve(label.size());
    for (std::size_t at = 0; at < label.size(); ++at) {
        const char c = label[at];
        if (c != '&' || at + 1 >= label.size()) {
            out.label.push_back(c);
            continue;
        }
        ++at;  // the mark itself goes
        if (label[at] == '&') {
            out.label.push_back('&');
            continue;
        }
        if (out.mark == std::string::npos) {
            out.mark = out.label.size();
            const unsigned char lead = static_cast<unsigned char>(label[at]);
            std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
            length = std::min(length, label.size() - at);
            out.markLength = length;
            out.key = length == 1 ? MenuKeyOf(label[at]) : 0;
        }
        out.label.push_back(label[at]);
    }
    return out;
}

}  // namespace platform::window
