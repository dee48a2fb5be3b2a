/*
 * Turns the rectangle a user drags out into one whose client area keeps the game's ratio. The
 * frame's extra size comes off first, then one client dimension leads and the other is computed
 * from it, unless the tracking limit reverses the roles. The extras go back on as the edges are
 * placed, and the corner rule runs both on the proposal and on the result.
 */
#include "main_system/window/aspect_sizing.h"

#include <cstdint>

namespace kolm0 {

namespace pw = platform::window;

namespace {

bool DragsLeft(pw::WParam edge) {
    return edge == pw::kSizingLeft || edge == pw::kSizingTopLeft || edge == pw::kSizingBottomLeft;
}
bool DragsTop(pw::WParam edge) {
    return edge == pw::kSizingTop || edge == pw::kSizingTopLeft || edge == pw::kSizingTopRight;
}
bool IsCorner(pw::WParam edge) {
    return edge == pw::kSizingTopLeft || edge == pw::kSizingTopRight || edge == pw::kSizingBottomLeft ||
           edge == pw::kSizingBottomRight;
}

// Shifts instead of clipping: the opposite edge moves by the same amount, so the size survives.
// With virtualLeft 0, a left of -10 and right of 630 become 0 and 640.
void KeepCorner(pw::Rect& rect, const AspectSizingLimits& limits) {
    if (rect.left < limits.virtualLeft) {
        rect.right += limits.virtualLeft - rect.left;
        rect.left = limits.virtualLeft;
    }
    if (rect.top < limits.virtualTop) {
        rect.bottom += limits.virtualTop - rect.top;
        rect.top = limits.virtualTop;
    }
}

// Multiplies in 64 bits and drops the fraction: 801 * 480 / 640 gives 600.
int Scale(int value, int numerator, int denominator) {
    return static_cast<int>(std::int64_t{value} * numerator / denominator);
}

}  // namespace

pw::Rect ApplyAspectSizing(pw::Rect rect, pw::WParam edge, const AspectSizingLimits& limits) {
    KeepCorner(rect, limits);
    if (limits.freeResize || limits.gameWidth <= 0 || limits.gameHeight <= 0)
        return rect;
    const int gw = limits.gameWidth;
    const int gh = limits.gameHeight;
    int width = rect.Width() - limits.extraWidth;
    int height = rect.Height() - limits.extraHeight;
    if (width < gw)
        width = gw;
    if (height < gh)
        height = gh;

    // Which dimension follows the other.
    bool heightFollows = true;
    // Top and bottom drags let the height lead, side drags the width. A corner takes the larger
    // picture: with a 640x480 game and a proposed 800x500, width 800 wants 600 rows, so it leads.
    if (edge == pw::kSizingTop || edge == pw::kSizingBottom)
        heightFollows = false;
    else if (IsCorner(edge))
        heightFollows = Scale(width, gh, gw) >= height;
    if (heightFollows) {
        height = Scale(width, gh, gw);
        if (limits.maxTrackHeight > 0 && height + limits.extraHeight > limits.maxTrackHeight) {
            height = limits.maxTrackHeight - limits.extraHeight;
            width = Scale(height, gw, gh);
        }
    } else {
        width = Scale(height, gw, gh);
        if (limits.maxTrackWidth > 0 && width + limits.extraWidth > limits.maxTrackWidth) {
            width = limits.maxTrackWidth - limits.extraWidth;
            height = Scale(width, gh, gw);
        }
    }

    // Move the dragged edges; an edge drag moves the following dimension's
    // far edge (bottom or right).
    const bool moveLeft = DragsLeft(edge);
    const bool moveTop = DragsTop(edge);
    if (moveLeft)
        rect.left = rect.right - (width + limits.extraWidth);
    else
        rect.right = rect.left + width + limits.extraWidth;
    if (moveTop)
        rect.top = rect.bottom - (height + limits.extraHeight);
    else
        rect.bottom = rect.top + height + limits.extraHeight;
    KeepCorner(rect, limits);
    return rect;
}

}  // namespace kolm0
