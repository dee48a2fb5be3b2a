#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/handles.h"
#include "platform/window/messages.h"

// The status bar of the tool windows, a control drawn by us into the tool
// window's canvas: a strip docked at the bottom of its parent's client area,
// split into parts that each show one line of text, with a size grip at its
// right end when asked for. The owner talks to it with messages, as to the
// host's own control. Window thread only.
namespace platform::window {

namespace statusbar {
inline constexpr std::uint32_t kSizeGrip = 0x0100;  // style: the grip at the right end
inline constexpr int kHeight = 22;
// first: the part (low byte); second: the text (const char*, Shift-JIS).
inline constexpr std::uint32_t kSetText = msg::kUser + 1;
// first: the number of parts; second: const int* with each part's right edge
// in client pixels (-1: to the right end).
inline constexpr std::uint32_t kSetParts = msg::kUser + 4;
}  // namespace statusbar

// A status bar docked at the bottom of `parent` (its style bits: visible,
// statusbar::kSizeGrip); one part until kSetParts says otherwise. It docks
// again whenever it gets kSize (its owner sends it on the parent's kSize).
// kNoWindow when it cannot be made.
WindowHandle CreateStatusBar(WindowHandle parent, std::uint32_t style, int id, std::string_view text);
// The text of a part (Shift-JIS); empty for an unknown bar or part.
std::string GetStatusBarText(WindowHandle bar, int part);

}  // namespace platform::window
