#pragma once

#include "engine3d/groundwork/ground_grid.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// One upward ground triangle in world space with its neighbours (null: the
// edge is a wall), edge lines, plane, centre and the path search's fields.
struct CDetectPolygon {
    CDetectPolygon() = default;
    CDetectPolygon(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c);
    virtual ~CDetectPolygon() = default;
    CDetectPolygon(const CDetectPolygon&) = default;
    CDetectPolygon& operator=(const CDetectPolygon&) = default;

    // The 3D test that a point on the plane lies inside (edges included).
    bool ContainsPoint(const math::Vector3& point) const;
    // The x-z triangle holds the point (all edge lines at or below 0).
    bool ContainsXZ(float x, float z) const;

    math::Vector3 m_vertices[3]{};
    CDetectPolygon* m_neighbours[3] = {nullptr, nullptr, nullptr};  // edge 0 A->B, 1 B->C, 2 C->A
    groundgrid::EdgeLine m_lines[3];
    math::Plane m_plane{0.0f, 0.0f, 0.0f, 0.0f};
    math::Vector3 m_centre{0.0f, 0.0f, 0.0f};
    CDetectPolygon* m_searchParent = nullptr;
    float m_searchCost = 0.0f;
    float m_searchEstimate = 0.0f;
    bool m_visible = false;
};

}  // namespace sealengine
