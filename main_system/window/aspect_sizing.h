#pragma once

#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace kolm0 {

// What the aspect-ratio sizing needs besides the proposed rectangle.
struct AspectSizingLimits {
    int gameWidth = 0;
    int gameHeight = 0;
    int extraWidth = 0;   // outer width minus client width
    int extraHeight = 0;  // outer height minus client height (caption, menu, frame)
    int maxTrackWidth = 0;
    int maxTrackHeight = 0;
    int virtualLeft = 0;
    int virtualTop = 0;
    bool freeResize = false;
};

// Corrects an outer window rectangle proposed by a drag of `edge` (a
// kSizing* value) so that the client area keeps at least the game size and
// the game's ratio, within the maximum tracking size and right of and below
// the virtual screen's top-left corner. Free resizing only keeps the corner.
platform::window::Rect ApplyAspectSizing(platform::window::Rect proposed, platform::window::WParam edge,
                                         const AspectSizingLimits& limits);

}  // namespace kolm0
