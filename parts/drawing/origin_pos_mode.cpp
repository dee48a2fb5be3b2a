#include "parts/drawing/origin_pos_mode.h"

#include <climits>
#include <cmath>

namespace partsengine {

namespace {

// Column (or row) 0, 1 or 2 of the grid gives 0, -(size / 2) or -size; the
// halving truncates toward zero before the negation.
int GridOffset(int cell, int size) {
    switch (cell) {
        case 1:
            return -(size / 2);
        case 2:
            return -size;
        default:
            return 0;
    }
}

}  // namespace

int COriginPosMode::GetXOffset(int width) const {
    if (m_mode < 1 || m_mode > 9) {
        return 0;
    }
    return GridOffset((m_mode - 1) % 3, width);
}

int COriginPosMode::GetYOffset(int height) const {
    if (m_mode < 1 || m_mode > 9) {
        return 0;
    }
    return GridOffset((m_mode - 1) / 3, height);
}

int PlacedEdge(float total, int offset) {
    const double edge = (std::isnan(total) ? 0.0 : std::trunc(static_cast<double>(total))) + offset;
    if (edge >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (edge <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(edge);
}

}  // namespace partsengine
