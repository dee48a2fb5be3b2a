#pragma once

#include "platform/window/scroll_bar.h"
#include "system_libraries/crayfish/window_scroll.h"

namespace crayfish {

// The vertical bar: lines of 16 pixels.
class CWindowVScroll : public CWindowScroll {
public:
    CWindowVScroll() : CWindowScroll(platform::window::kScrollBarVertical) {}
};

}  // namespace crayfish
