#pragma once

#include "foundation/maths/vector_math.h"

namespace sealengine {

// An axis-aligned box: the bounds of a mesh or a skinned drawable. A new box
// is empty (min above max on every axis) until its first point.
class CClipBox {
public:
    static constexpr float kLargest = 3.4028235e38f;

    CClipBox() = default;
    virtual ~CClipBox() = default;

    // Grows the box to hold the point.
    void Add(float x, float y, float z) {
        m_minX = x < m_minX ? x : m_minX;
        m_maxX = x > m_maxX ? x : m_maxX;
        m_minY = y < m_minY ? y : m_minY;
        m_maxY = y > m_maxY ? y : m_maxY;
        m_minZ = z < m_minZ ? z : m_minZ;
        m_maxZ = z > m_maxZ ? z : m_maxZ;
    }
    bool IsEmpty() const { return m_minX > m_maxX || m_minY > m_maxY || m_minZ > m_maxZ; }
    math::Vector3 GetCenter() const {
        return {(m_minX + m_maxX) / 2.0f, (m_minY + m_maxY) / 2.0f, (m_minZ + m_maxZ) / 2.0f};
    }

    float m_minX = kLargest;
    float m_maxX = -kLargest;
    float m_minY = kLargest;
    float m_maxY = -kLargest;
    float m_minZ = kLargest;
    float m_maxZ = -kLargest;
};

}  // namespace sealengine
