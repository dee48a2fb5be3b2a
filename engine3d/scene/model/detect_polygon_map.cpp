/*
 * Merges the ground triangles of the scene's instances into one array, enters them in an x-z grid
 * and links triangles that share an edge. Queries look up the cells that a point or rectangle
 * touches and test the polygons listed there; an edge without a neighbour acts as a wall. Cells
 * and links are pointers into m_polygons, so Build has to run before the queries and renews all of
 * them together. FindPath searches along the links, and Smooth then thins the path with IsBlocked.
 */
#include "engine3d/scene/model/detect_polygon_map.h"

#include <algorithm>
#include <cmath>

#include "engine3d/groundwork/camera.h"
#include "engine3d/groundwork/capsule.h"
#include "engine3d/scene/model/detect_polygon_list.h"
#include "engine3d/groundwork/projection.h"
#include "engine3d/groundwork/view_pyramid.h"

namespace sealengine {

namespace {

constexpr std::uint32_t kSharedEdgeColour = 0xFF800000u;
constexpr std::uint32_t kWallColour = 0xFF00FFFFu;

float Distance2(const math::Vector3& a, const math::Vector3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The limit applies to the squared distance: points 0.03 apart match (0.0009), points 0.04 apart
// do not (0.0016).
bool Near(const math::Vector3& a, const math::Vector3& b) {
    return Distance2(a, b) <= 0.001f;
}

// Shared edges have ends within sqrt(0.001) of each other, so the bounds of
// two polygons that share one come that close on every axis.
constexpr float kShareReach = 0.0317f;

struct Bounds {
    float minX, maxX, minY, maxY, minZ, maxZ;
};

Bounds BoundsOf(const CDetectPolygon& polygon) {
    const math::Vector3* v = polygon.m_vertices;
    return {std::min({v[0].x, v[1].x, v[2].x}), std::max({v[0].x, v[1].x, v[2].x}),
            std::min({v[0].y, v[1].y, v[2].y}), std::max({v[0].y, v[1].y, v[2].y}),
            std::min({v[0].z, v[1].z, v[2].z}), std::max({v[0].z, v[1].z, v[2].z})};
}

// False only when the bounds are certainly too far apart; NaN bounds meet.
bool BoundsMeet(const Bounds& a, const Bounds& b) {
    // With a.minX at 1.03 and b.maxX at 1.0 the gap of 0.03 is within the reach, so the two still
    // meet.
    return !(a.minX - kShareReach > b.maxX || b.minX - kShareReach > a.maxX || a.minY - kShareReach > b.maxY ||
             b.minY - kShareReach > a.maxY || a.minZ - kShareReach > b.maxZ || b.minZ - kShareReach > a.maxZ);
}

// (x, 0, z) normalised; a zero vector stays zero.
math::Vector3 FlatUnit(float x, float z) {
    math::Vector3 v{x, 0.0f, z};
    math::Vec3NormalizeInPlace(&v);
    return v;
}

S3D ToS3D(const math::Vector3& p) {
    return {p.x, p.y, p.z};
}

}  // namespace

// At least one column and one row, so the grid has a cell. The queries index m_cells with
// m_columns, so after a change Build must lay the cells out again before the next query.
void CDetectPolygonMap::SetGridSize(int columns, int rows) {
    m_grid.m_columns = std::max(columns, 1);
    m_grid.m_rows = std::max(rows, 1);
}

bool CDetectPolygonMap::Build(const std::vector<const CDetectPolygonList*>& lists) {
    // Cells point into m_polygons, so the two are emptied together. Without lists the cells stay
    // empty, which the queries take as no ground.
    m_cells.clear();
    m_polygons.clear();
    m_grid.m_minX = m_grid.m_maxX = m_grid.m_minZ = m_grid.m_maxZ = 0.0f;
    if (lists.empty())
        return true;
    // All polygons are copied before a pointer to one is taken: a later insertion could move the
    // array and leave the cells pointing at freed memory.
    for (const CDetectPolygonList* list : lists)
        if (list != nullptr)
            m_polygons.insert(m_polygons.end(), list->m_polygons.begin(), list->m_polygons.end());
    bool first = true;
    for (const CDetectPolygon& polygon : m_polygons)
        for (const math::Vector3& v : polygon.m_vertices) {
            // The extent starts at the first vertex rather than at 0, so ground far from the
            // origin does not stretch the grid back to it.
            if (first) {
                m_grid.m_minX = m_grid.m_maxX = v.x;
                m_grid.m_minZ = m_grid.m_maxZ = v.z;
                first = false;
            }
            m_grid.m_minX = std::min(m_grid.m_minX, v.x);
            m_grid.m_maxX = std::max(m_grid.m_maxX, v.x);
            m_grid.m_minZ = std::min(m_grid.m_minZ, v.z);
            m_grid.m_maxZ = std::max(m_grid.m_maxZ, v.z);
        }

    const int columns = m_grid.m_columns;
    const int rows = m_grid.m_rows;
    m_cells.assign(static_cast<std::size_t>(columns) * rows, {});
    for (CDetectPolygon& polygon : m_polygons) {
        const math::Vector3* v = polygon.m_vertices;
        groundgrid::CellRange range = m_grid.ClampedRange(
            std::min({v[0].x, v[1].x, v[2].x}), std::min({v[0].z, v[1].z, v[2].z}),
            std::max({v[0].x, v[1].x, v[2].x}), std::max({v[0].z, v[1].z, v[2].z}));
        // One cell more on each side, so that neighbours meet in some cell.
        if (range.x0 > 0)
            --range.x0;
        // With 4 columns, a polygon covering columns 1 to 2 is entered in 0 to 3; at the border
        // the range stops at the last column.
        if (range.x1 < columns - 1)
            ++range.x1;
        if (range.z0 > 0)
            --range.z0;
        if (range.z1 < rows - 1)
            ++range.z1;
        for (int iz = range.z0; iz <= range.z1; ++iz)
            for (int ix = range.x0; ix <= range.x1; ++ix)
                m_cells[ix + columns * iz].push_back(&polygon);
    }

    // A copied polygon brings along the links of its source. They are cleared so that links here
    // point only into this map's own array.
    for (CDetectPolygon& polygon : m_polygons)
        std::fill(std::begin(polygon.m_neighbours), std::end(polygon.m_neighbours), nullptr);
    std::vector<Bounds> bounds;
    // Filled in polygon order, so the pointer difference to m_polygons.data() gives a polygon's
    // index here too.
    bounds.reserve(m_polygons.size());
    for (const CDetectPolygon& polygon : m_polygons)
        bounds.push_back(BoundsOf(polygon));
    for (const auto& cell : m_cells) {
        for (std::size_t a = 0; a < cell.size(); ++a) {
            CDetectPolygon* p = cell[a];
            for (std::size_t b = a + 1; b < cell.size(); ++b) {
                // Only an edge still open can match, and only a polygon whose
                // bounds come within the tolerance; the others are skipped.
                if (p->m_neighbours[0] != nullptr && p->m_neighbours[1] != nullptr && p->m_neighbours[2] != nullptr)
                    break;
                CDetectPolygon* q = cell[b];
                if (!BoundsMeet(bounds[p - m_polygons.data()], bounds[q - m_polygons.data()]))
                    continue;
                for (int i = 0; i < 3; ++i) {
                    // Two polygons can meet in several cells; an edge linked in an earlier one is
                    // passed over.
                    if (p->m_neighbours[i] != nullptr)
                        continue;
                    const math::Vector3& ps = p->m_vertices[i];
                    const math::Vector3& pe = p->m_vertices[(i + 1) % 3];
                    for (int j = 0; j < 3; ++j) {
                        const math::Vector3& qs = q->m_vertices[j];
                        const math::Vector3& qe = q->m_vertices[(j + 1) % 3];
                        // Two upward triangles run along their common edge in opposite directions,
                        // so A->B of one normally matches B->A of the other. The same direction is
                        // accepted as well. Both sides are linked at once.
                        if ((Near(ps, qs) && Near(pe, qe)) || (Near(ps, qe) && Near(pe, qs))) {
                            p->m_neighbours[i] = q;
                            q->m_neighbours[j] = p;
                        }
                    }
                }
            }
        }
    }
    return true;
}

float CDetectPolygonMap::GetHeight(float x, float z) const {
    int ix = 0, iz = 0;
    if (m_cells.empty() || !m_grid.CellOf(x, z, ix, iz))
        return 0.0f;
    bool found = false;
    float height = 0.0f;
    for (const CDetectPolygon* polygon : m_cells[ix + m_grid.m_columns * iz]) {
        if (!polygon->ContainsXZ(x, z))
            continue;
        const math::Plane& plane = polygon->m_plane;
        // Solves a*x + b*y + c*z + d = 0 for y: the level plane (0, 1, 0, -2) gives 2. The
        // division relies on polygons facing up, which keeps b from being 0.
        const float y = (-plane.a * x - plane.c * z - plane.d) / plane.b;
        // The found flag lets the first hit count whatever its sign; comparing with the initial
        // 0.0 alone would lose ground below zero.
        if (!found || y > height)
            height = y;
        found = true;
    }
    return height;
}

// Where floors overlap, this takes the polygon that comes first in build order, while GetHeight
// takes the highest one.
CDetectPolygon* CDetectPolygonMap::FindPolygon(float x, float z) {
    int ix = 0, iz = 0;
    if (m_cells.empty() || !m_grid.CellOf(x, z, ix, iz))
        return nullptr;
    for (CDetectPolygon* polygon : m_cells[ix + m_grid.m_columns * iz])
        if (polygon->ContainsXZ(x, z))
            return polygon;
    return nullptr;
}

std::vector<const CDetectPolygon*> CDetectPolygonMap::PolygonsNear(float minX, float minZ, float maxX,
                                                                     float maxZ) const {
    std::vector<const CDetectPolygon*> found;
    groundgrid::CellRange range;
    if (m_cells.empty() || !m_grid.RangeOf(minX, minZ, maxX, maxZ, range))
        return found;
    for (int iz = range.z0; iz <= range.z1; ++iz)
        for (int ix = range.x0; ix <= range.x1; ++ix) {
            const auto& cell = m_cells[ix + m_grid.m_columns * iz];
            found.insert(found.end(), cell.begin(), cell.end());
        }
    // All pointers lie in one array, so sorting by address gives polygon order and puts the
    // repeats from different cells side by side, as unique needs.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void CDetectPolygonMap::ClipMove(const S3D& from, const S3D& to, float radius, S3D& result) const {
    // The rectangle covers the whole move widened by the radius. Walls are then tested as lines in
    // x-z, whatever their height.
    const auto polygons = PolygonsNear(std::min(from.x, to.x) - radius, std::min(from.z, to.z) - radius,
                                       std::max(from.x, to.x) + radius, std::max(from.z, to.z) + radius);
    const float mx = to.x - from.x, mz = to.z - from.z;
    bool found = false;
    float best = 0.0f;
    float crossX = 0.0f, crossZ = 0.0f, wallX = 0.0f, wallZ = 0.0f;
    for (const CDetectPolygon* polygon : polygons)
        for (int i = 0; i < 3; ++i) {
            if (polygon->m_neighbours[i] != nullptr)
                continue;
            const math::Vector3& p = polygon->m_vertices[i];
            const math::Vector3& q = polygon->m_vertices[(i + 1) % 3];
            const float ex = q.x - p.x, ez = q.z - p.z;
            const float den = mx * ez - mz * ex;
            // The move runs parallel to the wall or has no length, so there is no single crossing
            // to solve for.
            if (den == 0.0f)
                continue;
            // s is the place along the move and t the place along the wall. A move from (0, 0) to
            // (4, 0) against a wall from (2, 1) to (2, -1) gives den -8, s 0.5 and t 0.5, a
            // crossing at (2, 0).
            const float s = ((from.z - p.z) * ex - (from.x - p.x) * ez) / den;
            const float t = ((from.z - p.z) * mx - (from.x - p.x) * mz) / den;
            // Written as a negated range test so that NaN is rejected too.
            if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f))
                continue;
            const float x = from.x + mx * s, z = from.z + mz * s;
            const float d = (x - from.x) * (x - from.x) + (z - from.z) * (z - from.z);
            if (!found || d < best) {
                found = true;
                best = d;
                crossX = x;
                crossZ = z;
                wallX = ex;
                wallZ = ez;
            }
        }
    if (!found)
        return;
    // For an upward triangle (ez, -ex) points from the edge into the triangle. The wall from (2,
    // 1) to (2, -1) has the direction (0, -2), so inward is (-1, 0), and a radius of 0.5 turns the
    // crossing (2, 0) into (1.5, 0).
    const math::Vector3 inward = FlatUnit(wallZ, -wallX);
    result = {crossX + radius * inward.x, 0.0f, crossZ + radius * inward.z};
}

void CDetectPolygonMap::PushOut(S3D& point, float radius) const {
    // The polygons are gathered once around the starting point. The point then changes during the
    // loop, so each wall tests it as the walls before left it, and the polygon order affects the
    // result.
    const auto polygons = PolygonsNear(point.x - radius, point.z - radius, point.x + radius, point.z + radius);
    const float radius2 = radius * radius;
    auto awayFrom = [&](const math::Vector3& corner) {
        const float dx = point.x - corner.x, dz = point.z - corner.z;
        if (dx * dx + dz * dz > radius2)
            return;
        // A point exactly on the corner has no direction away from it; the zero vector then leaves
        // it at the corner.
        const math::Vector3 away = FlatUnit(dx, dz);
        point = {corner.x + radius * away.x, 0.0f, corner.z + radius * away.z};
    };
    for (const CDetectPolygon* polygon : polygons)
        for (int i = 0; i < 3; ++i) {
            if (polygon->m_neighbours[i] != nullptr)
                continue;
            const math::Vector3& p = polygon->m_vertices[i];
            const math::Vector3& q = polygon->m_vertices[(i + 1) % 3];
            const float ex = q.x - p.x, ez = q.z - p.z;
            const float length2 = ex * ex + ez * ez;
            if (length2 != 0.0f) {
                // Place of the perpendicular foot along the edge. Outside 0 to 1 the foot lies
                // beyond an end, and only the corner tests below apply.
                const float t = ((point.x - p.x) * ex + (point.z - p.z) * ez) / length2;
                const float footX = p.x + t * ex, footZ = p.z + t * ez;
                const float dx = point.x - footX, dz = point.z - footZ;
                if (t >= 0.0f && t <= 1.0f && dx * dx + dz * dz <= radius2) {
                    // The push goes inward whichever side the point is on. For a wall from (0, 0)
                    // to (4, 0) inward is (0, -1), so with radius 0.5 both (1, -0.2) and (1, 0.2)
                    // end at (1, -0.5).
                    const math::Vector3 inward = FlatUnit(ez, -ex);
                    point = {footX + radius * inward.x, 0.0f, footZ + radius * inward.z};
                }
            }
            awayFrom(p);
            awayFrom(q);
        }
}

bool CDetectPolygonMap::Pick(const math::Vector3& nearPoint, const math::Vector3& farPoint,
                             const math::Matrix& transform, math::Vector3& point) const {
    // Passes the grid and cells on with an inside test for the hit point, here the 3D one rather
    // than the x-z test of the height queries.
    return groundgrid::PickNearest(m_grid, m_cells, nearPoint, farPoint, transform, point,
                                   [](const CDetectPolygon& polygon, const math::Vector3& at) {
                                       return polygon.ContainsPoint(at);
                                   });
}

bool CDetectPolygonMap::FindPath(const S3D& start, const S3D& goal, const CCamera& camera,
                                 const CProjection& projection) {
    m_path.clear();
    m_smoothPath.clear();
    CDetectPolygon* from = FindPolygon(start.x, start.z);
    CDetectPolygon* to = FindPolygon(goal.x, goal.z);
    if (from == nullptr || to == nullptr)
        return false;

    const CViewPyramid pyramid = BuildViewPyramid(camera, projection);
    // One corner in view makes a polygon visible. The flags are set for the whole map first,
    // because the search below reads them.
    for (CDetectPolygon& polygon : m_polygons)
        polygon.m_visible = pyramid.Contains(polygon.m_vertices[0]) || pyramid.Contains(polygon.m_vertices[1]) ||
                            pyramid.Contains(polygon.m_vertices[2]);

    enum : char { kNone, kOpen, kClosed };
    // Fresh for each search: a polygon still at kNone has its cost and parent written before they
    // are read, so values left by an earlier search do no harm.
    std::vector<char> state(m_polygons.size(), kNone);
    auto stateOf = [&](const CDetectPolygon* polygon) -> char& { return state[polygon - m_polygons.data()]; };

    std::vector<CDetectPolygon*> open{from};
    from->m_searchCost = 0.0f;
    from->m_searchParent = nullptr;
    from->m_searchEstimate = Distance2(from->m_centre, to->m_centre);
    stateOf(from) = kOpen;
    while (!open.empty()) {
        std::size_t pick = open.size();
        float best = 0.0f;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (!open[i]->m_visible)
                continue;
            const float sum = open[i]->m_searchCost + open[i]->m_searchEstimate;
            if (pick == open.size() || sum < best) {
                pick = i;
                best = sum;
            }
        }
        // pick still holds its starting value, so no open polygon is visible. This also ends the
        // search at once when the start polygon is out of view.
        if (pick == open.size())
            return false;
        CDetectPolygon* current = open[pick];
        if (current == to) {
            // Collected from the goal backwards and then reversed: start, the centres from the
            // first polygon to the last, goal. With both ends in one polygon that makes three
            // points.
            m_path.push_back(goal);
            // The parents form a chain back to the start; the bound only
            // guards against a chain that would not end.
            std::size_t steps = 0;
            for (const CDetectPolygon* p = to; p != nullptr && steps <= m_polygons.size();
                 p = p->m_searchParent, ++steps)
                m_path.push_back(ToS3D(p->m_centre));
            m_path.push_back(start);
            std::reverse(m_path.begin(), m_path.end());
            Smooth();
            return true;
        }
        for (CDetectPolygon* neighbour : current->m_neighbours) {
            if (neighbour == nullptr)
                continue;
            const float cost = current->m_searchCost + Distance2(current->m_centre, neighbour->m_centre);
            char& where = stateOf(neighbour);
            // A closed polygon reached more cheaply is opened again. Squared distances make this
            // possible: an estimate across 7 units is 49, while steps of 3 and 4 units cost 9 + 16
            // = 25.
            if (where != kNone && !(cost < neighbour->m_searchCost))
                continue;
            neighbour->m_searchCost = cost;
            neighbour->m_searchParent = current;
            neighbour->m_searchEstimate = Distance2(neighbour->m_centre, to->m_centre);
            if (where != kOpen)
                open.push_back(neighbour);
            where = kOpen;
        }
        open.erase(std::find(open.begin(), open.end(), current));
        stateOf(current) = kClosed;
    }
    return true;
}

bool CDetectPolygonMap::IsBlocked(const S3D& a, const S3D& b) const {
    // The margin of 0.5 belongs to the limit of 0.25 below, its square: a wall that near to the
    // line must be among the polygons gathered.
    const auto polygons = PolygonsNear(std::min(a.x, b.x) - 0.5f, std::min(a.z, b.z) - 0.5f,
                                       std::max(a.x, b.x) + 0.5f, std::max(a.z, b.z) + 0.5f);
    // Heights are flattened to 0, so only the distance in x-z counts.
    const math::Vector3 start{a.x, 0.0f, a.z}, end{b.x, 0.0f, b.z};
    for (const CDetectPolygon* polygon : polygons)
        for (int i = 0; i < 3; ++i) {
            if (polygon->m_neighbours[i] != nullptr)
                continue;
            const math::Vector3& p = polygon->m_vertices[i];
            const math::Vector3& q = polygon->m_vertices[(i + 1) % 3];
            float s = 0.0f, t = 0.0f;
            math::Vector3 c1{}, c2{};
            if (ClosestPointsOfSegments(start, end, {p.x, 0.0f, p.z}, {q.x, 0.0f, q.z}, s, t, c1, c2) <= 0.25f)
                return true;
        }
    return false;
}

void CDetectPolygonMap::Smooth() {
    m_smoothPath.clear();
    if (m_path.size() <= 2) {
        m_smoothPath = m_path;
        return;
    }
    m_smoothPath.push_back(m_path.front());
    // A point is kept only if the straight line from the last kept point to the one after it is
    // blocked. For S, A, B, G with S to B blocked, A is kept, and B is then judged by the line
    // from A to G.
    for (std::size_t i = 1; i + 1 < m_path.size(); ++i)
        if (IsBlocked(m_smoothPath.back(), m_path[i + 1]))
            m_smoothPath.push_back(m_path[i]);
    m_smoothPath.push_back(m_path.back());
}

// Appends without clearing the list. A shared edge is added twice, once from each of its polygons.
bool CDetectPolygonMap::GetDebugLines(std::vector<CLine>& lines) const {
    for (const CDetectPolygon& polygon : m_polygons)
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t colour = polygon.m_neighbours[i] != nullptr ? kSharedEdgeColour : kWallColour;
            const math::Vector3& p = polygon.m_vertices[i];
            const math::Vector3& q = polygon.m_vertices[(i + 1) % 3];
            lines.emplace_back(CPoint(p.x, p.y, p.z, colour), CPoint(q.x, q.y, q.z, colour));
        }
    return true;
}

}  // namespace sealengine
