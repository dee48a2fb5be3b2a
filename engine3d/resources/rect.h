/*
 * Holds a rectangle as position and size; a default one is all zeros, and negative sizes are
 * stored unchecked.
 */
#pragma once

namespace sealengine {

// A rectangle in pixels.
class CRect {
public:
    CRect() = default;
    CRect(int x_, int y_, int width_, int height_) : x(x_), y(y_), width(width_), height(height_) {}
    virtual ~CRect() = default;
    CRect(const CRect&) = default;
    CRect& operator=(const CRect&) = default;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

}  // namespace sealengine
