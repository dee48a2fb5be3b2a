#pragma once

#include "parts/drawing/pixel_rect.h"

#include <algorithm>
#include <cstdlib>

class ISurface;

// The pixel geometry of the low-level sprite handles' primitives.
namespace partsengine {

// The area (x, y, width, height) with its edges ordered (a negative size
// grows to the left or up) and clamped to a width x height surface. False when
// nothing of it is left.
bool NormaliseArea(int surfaceWidth, int surfaceHeight, int x, int y, int width, int height, CPixelRect* area);

// Calls plot(x, y) for every pixel of the line (x1, y1)-(x2, y2) on a
// width x height surface: the ends are clamped to the surface size, the line
// is cut at the last column and row, and the longer axis is stepped with the
// other coordinate advancing in 8.8 fixed point. False when nothing is drawn.
template <class Plot>
bool StepLine(int width, int height, int x1, int y1, int x2, int y2, Plot plot) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    x1 = std::clamp(x1, 0, width);
    x2 = std::clamp(x2, 0, width);
    y1 = std::clamp(y1, 0, height);
    y2 = std::clamp(y2, 0, height);
    // Clamping leaves only the far border (width or height) outside; an end
    // there slides along the segment to the last column or row.
    const auto cut = [](int& a1, int& b1, int& a2, int& b2, int last) {
        if (a1 == a2) {
            return;
        }
        const long long da = static_cast<long long>(a2) - a1;
        const long long db = static_cast<long long>(b2) - b1;
        if (a1 > last) {
            b1 = static_cast<int>(b1 + db * (last - a1) / da);
            a1 = last;
        }
        if (a2 > last) {
            b2 = static_cast<int>(b2 + db * (last - a2) / da);
            a2 = last;
        }
    };
    cut(x1, y1, x2, y2, width - 1);
    cut(y1, x1, y2, x2, height - 1);
    if (x1 < 0 || x1 > width - 1 || x2 < 0 || x2 > width - 1 || y1 < 0 || y1 > height - 1 || y2 < 0 ||
        y2 > height - 1) {
        return false;
    }
    if (y1 == y2) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            plot(x, y1);
        }
        return true;
    }
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
            plot(x1, y);
        }
        return true;
    }
    const bool alongY = std::abs(y2 - y1) >= std::abs(x2 - x1);
    // (long, other) from the smaller end of the long axis.
    int l1 = alongY ? y1 : x1, o1 = alongY ? x1 : y1;
    int l2 = alongY ? y2 : x2, o2 = alongY ? x2 : y2;
    if (l1 > l2) {
        std::swap(l1, l2);
        std::swap(o1, o2);
    }
    const long long step = (static_cast<long long>(o2) - o1) * 256 / (l2 - l1);
    long long fixed = static_cast<long long>(o1) * 256;
    for (int l = l1; l <= l2; ++l, fixed += step) {
        const int o = static_cast<int>(fixed >> 8);
        if (alongY) {
            plot(o, l);
        } else {
            plot(l, o);
        }
    }
    return true;
}

// Each pixel's colour of the area becomes its gray (117 B + 601 G + 306 R) >> 10; alpha stays.
void GrayscaleArea(ISurface* surface, const CPixelRect& area);

}  // namespace partsengine
