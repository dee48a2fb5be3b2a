#pragma once

#include <cstdint>
#include <vector>

#include "platform/handles.h"
#include "platform/window/messages.h"

// Window scroll bars: the horizontal and the vertical bar of a window, kept
// with the window, with the host's clamping. The bars are 16 pixels wide and
// drawn by the platform; only the window's own handler moves the position
// (a click on a bar sends kHScroll / kVScroll with a code, nothing more).
// Window thread only.
namespace platform::window {

namespace msg {
inline constexpr std::uint32_t kHScroll = 0x0114;  // first: code | thumb position << 16
inline constexpr std::uint32_t kVScroll = 0x0115;
}  // namespace msg

// The request codes in the low word of kHScroll / kVScroll.
namespace scroll {
inline constexpr int kLineUp = 0;  // also line left
inline constexpr int kLineDown = 1;
inline constexpr int kPageUp = 2;
inline constexpr int kPageDown = 3;
inline constexpr int kThumbPosition = 4;
inline constexpr int kThumbTrack = 5;
inline constexpr int kTop = 6;
inline constexpr int kBottom = 7;
inline constexpr int kEndScroll = 8;
}  // namespace scroll

inline constexpr int kScrollBarHorizontal = 0;
inline constexpr int kScrollBarVertical = 1;
inline constexpr int kScrollBarSize = 16;  // pixels

// Which members of ScrollInfo a call sets or reads.
namespace scrollmask {
inline constexpr std::uint32_t kRange = 0x01;
inline constexpr std::uint32_t kPage = 0x02;
inline constexpr std::uint32_t kPos = 0x04;
inline constexpr std::uint32_t kTrackPos = 0x10;
// SetScrollInfo only: when everything fits (the bar would hide), the bar
// stays shown, disabled: grey arrows, no thumb, presses send nothing.
inline constexpr std::uint32_t kDisableNoScroll = 0x08;
inline constexpr std::uint32_t kAll = kRange | kPage | kPos | kTrackPos;
}  // namespace scrollmask

struct ScrollInfo {
    std::uint32_t mask = scrollmask::kAll;
    int min = 0;
    int max = 0;
    unsigned page = 0;
    int pos = 0;
    int trackPos = 0;  // the thumb while it is dragged
};

// Clamps as the host does when members are set: the page to
// 0 .. max - min + 1, the position to min .. max - max(page - 1, 0).
void ClampScrollInfo(ScrollInfo& info);
// Whether a bar with these members shows by its range alone: more than one
// value, wider than the page.
bool ScrollRangeShows(const ScrollInfo& info);
// Sets the members the mask names, then clamps (ClampScrollInfo). Returns
// the position; 0 for an unknown window or bar.
int SetScrollInfo(WindowHandle window, int bar, const ScrollInfo& info);
// Fills the members the mask names; false for an unknown window or bar.
bool GetScrollInfo(WindowHandle window, int bar, ScrollInfo& info);
// Sets the position (clamped as above) and returns the previous one.
int SetScrollPos(WindowHandle window, int bar, int pos);
int GetScrollPos(WindowHandle window, int bar);
// Whether the bar shows: a range of more than one value, wider than the page,
// or kept visible by kDisableNoScroll.
bool IsScrollBarShown(WindowHandle window, int bar);
// Shown and not disabled: the range is wider than the page.
bool IsScrollBarEnabled(WindowHandle window, int bar);

struct Rect;

// Where a shown bar lies, in the window's client coordinates: right of or
// below the client area, which it takes 16 pixels from. False when the bar
// is hidden or unknown.
bool GetScrollBarRect(WindowHandle window, int bar, Rect& rect);

namespace detail {
// Called by DestroyWindow.
void ForgetScrollBars(WindowHandle window);
// The pixels the shown bars take from the right and the bottom of the window.
void ScrollBarMargins(WindowHandle window, int& right, int& bottom);
// The window's area below its menu bar: the client area and its bars.
bool GetInteriorRect(WindowHandle window, Rect& rect);
// Draws both bars (and the corner between them) into the canvas now.
void DrawScrollBars(WindowHandle window);
// Draws the bars whose state changed since: once per pump pass, so that many
// changes in a row cost one drawing.
void DrawPendingScrollBars();
// The window was asked to paint again after being hidden or covered: what
// its bars drew there is gone, so they are drawn at the next pump.
void ScrollBarsExposed(WindowHandle window);

// A left-button event of the mouse, in the window's client coordinates.
// Returns true when a bar takes it (a press on a shown bar, or any move or
// release while a press on a bar lasts) and fills `sent` with the kHScroll /
// kVScroll messages the window is to get, in order.
enum class BarMouse { kDown, kMove, kUp };
struct BarMessage {
    std::uint32_t message = 0;
    WParam first = 0;
};
bool ScrollBarMouse(WindowHandle window, BarMouse kind, int x, int y, std::vector<BarMessage>& sent);
// The window a press on a bar lasts in; kNoWindow when none does.
WindowHandle ScrollBarPressWindow();
}  // namespace detail

}  // namespace platform::window
