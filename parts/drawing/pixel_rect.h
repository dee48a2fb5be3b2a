#pragma once

namespace partsengine {

// The parts engine's integer rectangle: clip rectangles of sprites and the
// bounding boxes of hit tests.
class CPixelRect {
public:
    CPixelRect() = default;
    CPixelRect(int x, int y, int width, int height) : m_x(x), m_y(y), m_width(width), m_height(height) {}
    virtual ~CPixelRect() = default;
    CPixelRect(const CPixelRect&) = default;
    CPixelRect& operator=(const CPixelRect&) = default;

    bool Equals(const CPixelRect& other) const;
    // The right and bottom edges lie outside.
    bool Contains(int px, int py) const;

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace partsengine
