/*
 * Maps x-z positions to grid cells and supplies the triangle geometry used for picking.
 * Coordinates become floating-point cell numbers, are checked against the grid, and only then are
 * truncated to int. PickNearest in the header ties the parts together: RangeOf narrows the cells,
 * SegmentCrossesCell filters them, and Depth ranks the hits. Grid holds only bounds and counts;
 * the caller owns the cell lists, stored row by row as ix + m_columns * iz.
 */
#include "engine3d/groundwork/ground_grid.h"

#include <cmath>

namespace sealengine::groundgrid {

namespace {

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const math::Vector3& a, const math::Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Truncation towards zero of a value known to lie in (-1, count).
int Truncate(float value) {
    return static_cast<int>(value);
}

// A cell number clamped to [0, count - 1]; NaN counts as 0.
int ClampCell(float value, int count) {
    // The negated test also catches NaN, whose conversion to int is undefined.
    if (!(value >= 0.0f))
        return 0;
    // Compared while still a float, so an infinity or a huge value never reaches the cast.
    if (value >= static_cast<float>(count - 1))
        return count - 1;
    return Truncate(value);
}

}  // namespace

// The sign depends on the direction p->q: in (x, z), the edge (0, 0)->(0, 1) gives a = -1, b = 0,
// c = 0, so points with x above 0 get a negative value.
EdgeLine MakeEdgeLine(const math::Vector3& p, const math::Vector3& q) {
    return {p.z - q.z, q.x - p.x, q.z * p.x - p.z * q.x};
}

float NormalY(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c) {
    const math::Vector3 normal = math::Vec3Cross(Sub(b, a), Sub(c, b));
    const float length = std::sqrt(Dot(normal, normal));
    return ((c.x - b.x) * (b.z - a.z) - (b.x - a.x) * (c.z - b.z)) / length;
}

math::Plane MakePlane(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c) {
    math::Vector3 normal = math::Vec3Cross(Sub(b, a), Sub(c, b));
    math::Vec3NormalizeInPlace(&normal);
    // d is chosen so that corner a satisfies the plane equation.
    return {normal.x, normal.y, normal.z, -Dot(normal, a)};
}

bool ContainsPoint(const math::Vector3 (&points)[3], const math::Plane& plane, const math::Vector3& point) {
    const math::Vector3 normal{plane.a, plane.b, plane.c};
    for (int i = 0; i < 3; ++i) {
        const math::Vector3& p = points[i];
        const math::Vector3& q = points[(i + 1) % 3];
        // The cross product points along the normal when the point is on the inner side of edge
        // p->q. An edge gives 0 for a point on it, which passes; a NaN fails the negated test.
        if (!(Dot(math::Vec3Cross(Sub(q, p), Sub(point, p)), normal) >= 0.0f))
            return false;
    }
    return true;
}

float Depth(const math::Matrix& m, const math::Vector3& p) {
    // Row-vector convention: the translation sits in the fourth row of the matrix.
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return w == 0.0f || w == 1.0f ? z : z / w;
}

bool Grid::CellOf(float x, float z, int& ix, int& iz) const {
    // With 128 columns over x from 0 to 256, x = -1 gives -0.5 and lands in cell 0, while x = 256
    // gives 128 and has no cell.
    const float cx = CellX(x);
    const float cz = CellZ(z);
    // Truncation takes values just below 0 into cell 0, so the lower bound is -1.
    if (!(cx > -1.0f && cx < static_cast<float>(m_columns) && cz > -1.0f && cz < static_cast<float>(m_rows)))
        return false;
    ix = Truncate(cx);
    iz = Truncate(cz);
    return ix < m_columns && iz < m_rows;
}

bool Grid::RangeOf(float minX, float minZ, float maxX, float maxZ, CellRange& range) const {
    const float x0 = CellX(minX), x1 = CellX(maxX);
    const float z0 = CellZ(minZ), z1 = CellZ(maxZ);
    // The miss test must come before the clamping, which would otherwise pull a distant rectangle
    // onto the border cells. It is negated so that a NaN bound also returns false.
    if (!(x1 > -1.0f && z1 > -1.0f && x0 < static_cast<float>(m_columns) && z0 < static_cast<float>(m_rows)))
        return false;
    if (std::isnan(x0) || std::isnan(z0))
        return false;
    // The rectangle overlaps the grid here, so clamping only trims it: with 128 columns, cell
    // numbers -3.2 to 2.7 become 0 to 2.
    range.x0 = ClampCell(x0, m_columns);
    range.x1 = ClampCell(x1, m_columns);
    range.z0 = ClampCell(z0, m_rows);
    range.z1 = ClampCell(z1, m_rows);
    // False when the bounds were passed in swapped order and span more than one cell.
    return range.x0 <= range.x1 && range.z0 <= range.z1;
}

// Unlike RangeOf this never reports a miss: with 128 columns, cell numbers 200 to 210 both give
// cell 127.
CellRange Grid::ClampedRange(float minX, float minZ, float maxX, float maxZ) const {
    CellRange range;
    range.x0 = ClampCell(CellX(minX), m_columns);
    range.x1 = ClampCell(CellX(maxX), m_columns);
    range.z0 = ClampCell(CellZ(minZ), m_rows);
    range.z1 = ClampCell(CellZ(maxZ), m_rows);
    return range;
}

bool SegmentsCross(float ax, float az, float bx, float bz, float px, float pz, float qx, float qz) {
    const float mx = bx - ax, mz = bz - az;
    const float ex = qx - px, ez = qz - pz;
    // Solves a + s * m = p + t * e through the 2D cross product. For (0, 0)->(2, 2) and (0,
    // 2)->(2, 0), den is -8 and both s and t are -4 / -8 = 0.5, so they meet.
    const float den = mx * ez - mz * ex;
    if (den == 0.0f)
        return false;
    const float s = ((az - pz) * ex - (ax - px) * ez) / den;
    const float t = ((az - pz) * mx - (ax - px) * mz) / den;
    return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

bool Grid::SegmentCrossesCell(int ix, int iz, float ax, float az, float bx, float bz) const {
    const float width = (m_maxX - m_minX) / static_cast<float>(m_columns);
    const float depth = (m_maxZ - m_minZ) / static_cast<float>(m_rows);
    const float left = m_minX + width * static_cast<float>(ix);
    const float right = m_minX + width * static_cast<float>(ix + 1);
    const float near = m_minZ + depth * static_cast<float>(iz);
    const float far = m_minZ + depth * static_cast<float>(iz + 1);
    // The ends count as crossing, so one segment can match several neighbouring cells; PickNearest
    // removes the repeated faces.
    return SegmentsCross(ax, az, bx, bz, left, near, right, near) ||
           SegmentsCross(ax, az, bx, bz, right, near, right, far) ||
           SegmentsCross(ax, az, bx, bz, right, far, left, far) ||
           SegmentsCross(ax, az, bx, bz, left, far, left, near);
}

}  // namespace sealengine::groundgrid
