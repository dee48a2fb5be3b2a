/*
 * Derives a triangle's edge lines, plane and centre once, in the constructor, and answers two
 * inside tests from them: one in 3D against the plane, one in x-z against the three edge lines.
 */
#include "engine3d/scene/model/detect_polygon.h"

namespace sealengine {

CDetectPolygon::CDetectPolygon(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c)
    : m_vertices{a, b, c},
      m_lines{groundgrid::MakeEdgeLine(a, b), groundgrid::MakeEdgeLine(b, c), groundgrid::MakeEdgeLine(c, a)},
      m_plane(groundgrid::MakePlane(a, b, c)),
      m_centre{(a.x + b.x + c.x) * 0.33333334f, (a.y + b.y + c.y) * 0.33333334f,
               (a.z + b.z + c.z) * 0.33333334f} {}

bool CDetectPolygon::ContainsPoint(const math::Vector3& point) const {
    return groundgrid::ContainsPoint(m_vertices, m_plane, point);
}

// A point exactly on an edge counts as inside, so it can belong to both triangles sharing that
// edge.
bool CDetectPolygon::ContainsXZ(float x, float z) const {
    return groundgrid::EdgeValue(m_lines[0], x, z) <= 0.0f && groundgrid::EdgeValue(m_lines[1], x, z) <= 0.0f &&
           groundgrid::EdgeValue(m_lines[2], x, z) <= 0.0f;
}

}  // namespace sealengine
