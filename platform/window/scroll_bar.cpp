#include "platform/window/scroll_bar.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/window/window.h"

namespace platform::window {
namespace {

using Bars = std::array<ScrollInfo, 2>;

std::unordered_map<WindowHandle, Bars>& AllBars() {
    static std::unordered_map<WindowHandle, Bars> bars;
    return bars;
}

ScrollInfo* Find(WindowHandle window, int bar) {
    if (bar != kScrollBarHorizontal && bar != kScrollBarVertical)
        return nullptr;
    if (!IsWindow(window))
        return nullptr;
    return &AllBars()[window][bar];
}

void Clamp(ScrollInfo& info) {
    const long long span = static_cast<long long>(info.max) - info.min + 1;
    if (span <= 0)
        info.page = 0;
    else if (info.page > span)
        info.page = static_cast<unsigned>(span);
    const long long top = static_cast<long long>(info.max) - std::max<long long>(info.page - 1LL, 0);
    info.pos =
        static_cast<int>(std::clamp<long long>(info.pos, info.min, std::max<long long>(top, info.min)));
}

}  // namespace

int SetScrollInfo(WindowHandle window, int bar, const ScrollInfo& info) {
    ScrollInfo* held = Find(window, bar);
    if (!held)
        return 0;
    if (info.mask & scrollmask::kRange) {
        held->min = info.min;
        held->max = info.max;
    }
    if (info.mask & scrollmask::kPage)
        held->page = info.page;
    if (info.mask & scrollmask::kPos)
        held->pos = info.pos;
    Clamp(*held);
    return held->pos;
}

bool GetScrollInfo(WindowHandle window, int bar, ScrollInfo& info) {
    ScrollInfo* held = Find(window, bar);
    if (!held)
        return false;
    const std::uint32_t mask = info.mask;
    if (mask & scrollmask::kRange) {
        info.min = held->min;
        info.max = held->max;
    }
    if (mask & scrollmask::kPage)
        info.page = held->page;
    if (mask & scrollmask::kPos)
        info.pos = held->pos;
    if (mask & scrollmask::kTrackPos)
        info.trackPos = held->trackPos;
    return true;
}

int SetScrollPos(WindowHandle window, int bar, int pos) {
    ScrollInfo* held = Find(window, bar);
    if (!held)
        return 0;
    const int previous = held->pos;
    held->pos = pos;
    Clamp(*held);
    return previous;
}

int GetScrollPos(WindowHandle window, int bar) {
    ScrollInfo* held = Find(window, bar);
    return held ? held->pos : 0;
}

bool IsScrollBarShown(WindowHandle window, int bar) {
    ScrollInfo* held = Find(window, bar);
    return held && held->max > held->min &&
           static_cast<long long>(held->max) - held->min + 1 > static_cast<long long>(held->page);
}

namespace detail {
void ForgetScrollBars(WindowHandle window) {
    AllBars().erase(window);
}
}  // namespace detail

}  // namespace platform::window
