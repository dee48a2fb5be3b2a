#pragma once

namespace chipmunk {

// A rectangle of a sprite's surface: x, y, width, height.
class CRect {
public:
    CRect() = default;
    CRect(int x, int y, int width, int height) : m_x(x), m_y(y), m_width(width), m_height(height) {}
    virtual ~CRect() = default;
    CRect(const CRect&) = default;
    CRect& operator=(const CRect&) = default;

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace chipmunk
