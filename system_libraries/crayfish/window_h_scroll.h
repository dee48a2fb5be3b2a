#pragma once

#include "platform/window/scroll_bar.h"
#include "system_libraries/crayfish/window_scroll.h"

namespace crayfish {

// The horizontal bar: columns of 8 pixels.
class CWindowHScroll : public CWindowScroll {
public:
    CWindowHScroll() : CWindowScroll(platform::window::kScrollBarHorizontal) {}
};

}  // namespace crayfish
