#pragma once

#include <cstdint>

namespace sealengine {

// A coloured point of a debug line (ARGB).
class CPoint {
public:
    CPoint() = default;
    CPoint(float x, float y, float z, std::uint32_t colour) : m_x(x), m_y(y), m_z(z), m_colour(colour) {}
    virtual ~CPoint() = default;
    CPoint(const CPoint&) = default;
    CPoint& operator=(const CPoint&) = default;

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    std::uint32_t m_colour = 0xFFFFFFFFu;
};

}  // namespace sealengine
