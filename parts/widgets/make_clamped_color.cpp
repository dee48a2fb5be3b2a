/*
 * Builds an opaque colour from unchecked channels: 300 becomes 255, -5 becomes 0.
 */
#include "parts/widgets/make_clamped_color.h"

#include <algorithm>

namespace partsengine {

CTextColor MakeClampedColor(int r, int g, int b) {
    return {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), 255};
}

}  // namespace partsengine
