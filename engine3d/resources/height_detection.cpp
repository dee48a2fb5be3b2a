/*
 * Collects a model's upward-facing triangles, enters them into an x-z grid and answers height and
 * pick queries from it. AddFaces has to come before Build: the cells hold pointers into the
 * triangle list, and adding a triangle later could move the list's storage. GetHeight finds
 * nothing until Build has filled the cells. The built flag is separate: Clear resets it and
 * SetBuilt sets it, while Build leaves it alone.
 */
#include "engine3d/resources/height_detection.h"

#include <algorithm>

#include "engine3d/resources/poly_data.h"

namespace sealengine {

namespace {

math::Vector3 ToVector(const S3D& p) {
    return {p.x, p.y, p.z};
}

}  // namespace

void CHeightDetection::Clear() {
    m_cells.clear();
    m_triangles.clear();
    m_grid.m_minX = m_grid.m_maxX = m_grid.m_minZ = m_grid.m_maxZ = 0.0f;
    m_built = 0;
}

// A false result does not undo the call: triangles accepted before the bad mesh or face stay in
// the list until Clear.
bool CHeightDetection::AddFaces(const CPolyData& data) {
    const auto& vertices = data.GetVertices();
    const int count = static_cast<int>(vertices.size());
    for (const auto& mesh : data.GetMeshes()) {
        if (mesh == nullptr)
            return false;
        // Unmarked meshes are skipped before their faces are looked at, so a bad vertex index in
        // one does not fail the model.
        if (!mesh->m_heightDetection)
            continue;
        for (const CPolyFace& face : mesh->m_faces) {
            math::Vector3 points[3];
            for (int i = 0; i < 3; ++i) {
                const int index = face.m_corners[i].m_vertexIndex;
                if (index < 0 || index >= count)
                    return false;
                points[i] = {vertices[index].x, vertices[index].y, vertices[index].z};
            }
            // Drops vertical and downward faces, and through the negated test a NaN normal too.
            // GetHeight divides by the plane's b, so an upright face must not get in.
            if (!(groundgrid::NormalY(points[0], points[1], points[2]) > 0.0f))
                continue;
            Triangle triangle;
            for (int i = 0; i < 3; ++i) {
                triangle.m_points.push_back({points[i].x, points[i].y, points[i].z});
                triangle.m_lines.push_back(groundgrid::MakeEdgeLine(points[i], points[(i + 1) % 3]));
            }
            triangle.m_plane = groundgrid::MakePlane(points[0], points[1], points[2]);
            m_triangles.push_back(std::move(triangle));
        }
    }
    return true;
}

bool CHeightDetection::Build() {
    m_cells.clear();
    if (m_triangles.empty())
        return true;
    // The extent starts from a real vertex; starting from zero would stretch the grid to the
    // origin for a model that lies away from it.
    const S3D& first = m_triangles[0].m_points[0];
    m_grid.m_minX = m_grid.m_maxX = first.x;
    m_grid.m_minZ = m_grid.m_maxZ = first.z;
    for (const Triangle& triangle : m_triangles)
        for (const S3D& p : triangle.m_points) {
            m_grid.m_minX = std::min(m_grid.m_minX, p.x);
            m_grid.m_maxX = std::max(m_grid.m_maxX, p.x);
            m_grid.m_minZ = std::min(m_grid.m_minZ, p.z);
            m_grid.m_maxZ = std::max(m_grid.m_maxZ, p.z);
        }
    m_cells.assign(static_cast<std::size_t>(m_grid.m_columns) * m_grid.m_rows, {});
    for (const Triangle& triangle : m_triangles) {
        const auto& p = triangle.m_points;
        const groundgrid::CellRange range = m_grid.ClampedRange(
            std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].z, p[1].z, p[2].z}),
            std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].z, p[1].z, p[2].z}));
        // Both ends of the range are included. A triangle whose bounds span 2 by 3 cells is
        // entered six times, which lets GetHeight look at a single cell.
        for (int iz = range.z0; iz <= range.z1; ++iz)
            for (int ix = range.x0; ix <= range.x1; ++ix)
                m_cells[ix + m_grid.m_columns * iz].push_back(&triangle);
    }
    return true;
}

bool CHeightDetection::GetHeight(float x, float z, float& height) const {
    int ix = 0, iz = 0;
    if (m_cells.empty() || !m_grid.CellOf(x, z, ix, iz))
        return false;
    bool found = false;
    for (const Triangle* triangle : m_cells[ix + m_grid.m_columns * iz]) {
        bool inside = true;
        // Points on an edge count as inside, so no gap opens between neighbouring triangles; a
        // point on a shared edge matches both.
        for (const groundgrid::EdgeLine& line : triangle->m_lines)
            inside = inside && groundgrid::EdgeValue(line, x, z) <= 0.0f;
        if (!inside)
            continue;
        const math::Plane& plane = triangle->m_plane;
        // Solves a*x + b*y + c*z + d = 0 for y. A level triangle with normal (0, 1, 0) and d = -5
        // gives y = 5 everywhere.
        const float y = (-plane.a * x - plane.c * z - plane.d) / plane.b;
        if (!found || y > height)
            height = y;
        found = true;
    }
    return found;
}

bool CHeightDetection::ContainsPoint(const math::Vector3& point, const Triangle& triangle) {
    const math::Vector3 points[3] = {ToVector(triangle.m_points[0]), ToVector(triangle.m_points[1]),
                                     ToVector(triangle.m_points[2])};
    return groundgrid::ContainsPoint(points, triangle.m_plane, point);
}

bool CHeightDetection::Pick(const math::Vector3& nearPoint, const math::Vector3& farPoint,
                            const math::Matrix& transform, math::Vector3& point) const {
    return groundgrid::PickNearest(m_grid, m_cells, nearPoint, farPoint, transform, point,
                                   [](const Triangle& triangle, const math::Vector3& at) {
                                       return ContainsPoint(at, triangle);
                                   });
}

}  // namespace sealengine
