#pragma once

#include <algorithm>
#include <vector>

#include "foundation/maths/vector_math.h"

// Geometry shared by the scene's ground map and a model's height grid: the
// x-z grid over the extent of the triangles, the edge lines and planes of
// upward triangles, and the depth of a picked point.
namespace sealengine::groundgrid {

// Edge p->q as a x + b z + c = 0; inside an upward triangle all three
// edges give a value at or below 0.
struct EdgeLine {
    float a = 0.0f, b = 0.0f, c = 0.0f;
};

EdgeLine MakeEdgeLine(const math::Vector3& p, const math::Vector3& q);
inline float EdgeValue(const EdgeLine& line, float x, float z) {
    return line.a * x + line.b * z + line.c;
}
// The y of (B - A) x (C - B) over its length: above 0 for an upward triangle.
float NormalY(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c);
// The unit normal of (B - A) x (C - B) (zero when it has no length) and
// d = -(n . A).
math::Plane MakePlane(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c);
// The point on the triangle's plane lies inside it (edges included).
bool ContainsPoint(const math::Vector3 (&points)[3], const math::Plane& plane, const math::Vector3& point);
// z' of (x, y, z, 1) times the matrix, divided by w' unless w' is 0 or 1.
float Depth(const math::Matrix& transform, const math::Vector3& point);

// Cell range, inclusive on both ends.
struct CellRange {
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
};

class Grid {
public:
    float m_minX = 0.0f, m_maxX = 0.0f, m_minZ = 0.0f, m_maxZ = 0.0f;
    int m_columns = 128;
    int m_rows = 128;

    // The cell number along one axis, still in floating point, before
    // truncation towards zero.
    float CellX(float x) const { return (x - m_minX) * static_cast<float>(m_columns) / (m_maxX - m_minX); }
    float CellZ(float z) const { return (z - m_minZ) * static_cast<float>(m_rows) / (m_maxZ - m_minZ); }
    // The cell that holds the point. A NaN, an infinity or a value beyond
    // the grid has none; it is tested before the conversion to int.
    bool CellOf(float x, float z, int& ix, int& iz) const;
    // The cells a rectangle touches, clamped to the grid; false when it
    // misses the grid entirely (or a bound is NaN).
    bool RangeOf(float minX, float minZ, float maxX, float maxZ, CellRange& range) const;
    // The clamped cells of a triangle's bounds (a NaN bound counts as 0).
    CellRange ClampedRange(float minX, float minZ, float maxX, float maxZ) const;
    // Whether the x-z segment a->b crosses one of the cell's four sides.
    bool SegmentCrossesCell(int ix, int iz, float ax, float az, float bx, float bz) const;
};

// Whether the x-z segments a->b and p->q meet, both parameters in [0, 1];
// parallel segments never do.
bool SegmentsCross(float ax, float az, float bx, float bz, float px, float pz, float qx, float qz);

// The ray pick both grids share: of the faces in the cells the segment
// crosses (each face once, in address order), the one whose crossing with
// the segment lies inside it (`contains(face, at)`) at the smallest depth
// after `transform`. False when no face is hit.
template <class Face, class Contains>
bool PickNearest(const Grid& grid, const std::vector<std::vector<Face*>>& cells, const math::Vector3& nearPoint,
                 const math::Vector3& farPoint, const math::Matrix& transform, math::Vector3& point,
                 Contains contains) {
    CellRange range;
    if (cells.empty() ||
        !grid.RangeOf(std::min(nearPoint.x, farPoint.x), std::min(nearPoint.z, farPoint.z),
                      std::max(nearPoint.x, farPoint.x), std::max(nearPoint.z, farPoint.z), range))
        return false;
    std::vector<Face*> candidates;
    for (int iz = range.z0; iz <= range.z1; ++iz)
        for (int ix = range.x0; ix <= range.x1; ++ix) {
            if (!grid.SegmentCrossesCell(ix, iz, nearPoint.x, nearPoint.z, farPoint.x, farPoint.z))
                continue;
            const auto& cell = cells[ix + grid.m_columns * iz];
            candidates.insert(candidates.end(), cell.begin(), cell.end());
        }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    bool hit = false;
    float best = 0.0f;
    for (Face* face : candidates) {
        math::Vector3 at;
        if (!math::IntersectSegmentPlane(nearPoint, farPoint, face->m_plane, &at) || !contains(*face, at))
            continue;
        const float depth = Depth(transform, at);
        if (!hit || depth < best) {
            best = depth;
            point = at;
            hit = true;
        }
    }
    return hit;
}

}  // namespace sealengine::groundgrid
