#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine3d/resources/poly_data.h"
#include "engine3d/groundwork/camera.h"
#include "engine3d/scene/model/detect_polygon_list.h"
#include "engine3d/scene/model/detect_polygon_map.h"
#include "engine3d/groundwork/projection.h"
#include "testing/pol_writer.h"

namespace {

using math::Vector3;
using sealengine::CDetectPolygon;
using sealengine::CDetectPolygonList;
using sealengine::CDetectPolygonMap;
using sealengine::CPolyData;
using sealengine::S3D;

struct Tri {
    Vector3 a, b, c;
};

// Upward (clockwise seen from above, x right and z up) halves of the square
// (x, z)-(x + size, z + size) at height y.
void AddSquare(std::vector<Tri>& tris, float x, float z, float size, float y = 0.0f) {
    const Vector3 p00{x, y, z}, p10{x + size, y, z}, p11{x + size, y, z + size}, p01{x, y, z + size};
    tris.push_back({p00, p01, p11});
    tris.push_back({p00, p11, p10});
}

// Fills a model's meshes with the triangles, each mesh named as given.
void AddMesh(CPolyData& data, const std::string& name, const std::vector<Tri>& tris) {
    auto& vertices = data.EditVertices();
    std::vector<sealengine::CPolyFace> faces;
    for (const Tri& tri : tris) {
        sealengine::CPolyFace face;
        const Vector3* points[3] = {&tri.a, &tri.b, &tri.c};
        for (int i = 0; i < 3; ++i) {
            CPolyData::Vertex vertex;
            vertex.x = points[i]->x;
            vertex.y = points[i]->y;
            vertex.z = points[i]->z;
            face.m_corners[i].m_vertexIndex = static_cast<int>(vertices.size());
            vertices.push_back(vertex);
        }
        faces.push_back(face);
    }
    ASSERT_TRUE(data.AddMeshes(name, 0, 0, false, false, faces));
}

// The room: floor 0-10 x 0-10 in squares of 2, walled all round except a
// doorway at x 4-6 on its z = 10 side into a corridor to z = 16. A raised
// platform at y = 2 over x 0-2, z 6-8; a vertical and a downward triangle;
// an island at x 20-22 that no path reaches. A second mesh, not named
// "collision", lies under everything and must be ignored.
struct Room {
    Room() : data("Room", nullptr, nullptr) {
        std::vector<Tri> tris;
        for (int iz = 0; iz < 5; ++iz)
            for (int ix = 0; ix < 5; ++ix)
                AddSquare(tris, ix * 2.0f, iz * 2.0f, 2.0f);
        for (int iz = 0; iz < 3; ++iz)
            AddSquare(tris, 4.0f, 10.0f + iz * 2.0f, 2.0f);
        floorCount = static_cast<int>(tris.size());
        tris.push_back({{0, 2, 6}, {0, 2, 8}, {2, 2, 8}});  // the platform, above floor square (0, 6)
        tris.push_back({{0, 0, 0}, {0, 3, 0}, {3, 0, 0}});  // vertical
        tris.push_back({{0, 0, 0}, {3, 0, 0}, {0, 0, 3}});  // downward
        tris.push_back({{20, 0, 0}, {20, 0, 2}, {22, 0, 0}});  // the island
        AddMesh(data, "collision", tris);
        std::vector<Tri> other;
        AddSquare(other, -5.0f, -5.0f, 40.0f, -1.0f);
        AddMesh(data, "floor", other);
        EXPECT_TRUE(list.Create({0, 0, 0}, data));
        EXPECT_TRUE(map.Build({&list}));
    }
    CPolyData data;
    CDetectPolygonList list;
    CDetectPolygonMap map;
    int floorCount = 0;
};

// A camera that sees the whole ground, and one whose far plane ends at
// z = 7, halfway across the room.
void WideView(sealengine::CCamera& camera, sealengine::CProjection& projection) {
    camera.m_x = 5;
    camera.m_y = 1;
    camera.m_z = -50;
    projection.Setup(100, 100, 0.1f, 1000.0f, 90.0f);
}

void ShortView(sealengine::CCamera& camera, sealengine::CProjection& projection) {
    camera.m_x = 5;
    camera.m_y = 1;
    camera.m_z = -1;
    projection.Setup(100, 100, 0.1f, 8.0f, 120.0f);
}

bool Same(const S3D& a, const S3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(DetectPolygonMap, RoomQueries) {
    Room room;
    CDetectPolygonMap& map = room.map;
    // 56 floor triangles, the platform and the island; the vertical and the
    // downward triangle and the other mesh add none.
    ASSERT_EQ(room.list.m_polygons.size(), static_cast<std::size_t>(room.floorCount + 2));
    EXPECT_EQ(map.GetGrid().m_minX, 0.0f);
    EXPECT_EQ(map.GetGrid().m_maxX, 22.0f);
    EXPECT_EQ(map.GetGrid().m_maxZ, 16.0f);

    struct Case {
        const char* name;
        S3D from, to;
        float radius;
        S3D clipped, pushed;
    };
    // ClipMove from `from` towards `to` (result starting at `to`), then
    // PushOut of `to`.
    const Case moves[] = {
        {"towards the z = 0 wall: stops at the radius inside", {5, 0, 5}, {5, 0, -3}, 0.5f, {5, 0, 0.5f},
         {5, 0, -3}},
        {"no wall crossed: ends at to", {5, 0, 5}, {7, 0, 3}, 0.5f, {7, 0, 3}, {7, 0, 3}},
        {"through the doorway's shared edge", {5, 0, 5}, {5, 3, 12}, 0.5f, {5, 3, 12}, {5, 3, 12}},
        {"into the room's z = 10 wall beside the door", {3, 0, 8}, {3, 0, 11}, 0.25f, {3, 0, 9.75f},
         {3, 0, 11}},
        {"0.1 from a wall with radius 0.5: pushed to 0.5", {5, 0, 5}, {5, 1, 0.1f}, 0.5f, {5, 1, 0.1f},
         {5, 0, 0.5f}},
        {"near a corner: pushed off both walls", {5, 0, 5}, {9.8f, 0, 0.2f}, 0.5f, {9.8f, 0, 0.2f},
         {9.5f, 0, 0.5f}},
    };
    for (const Case& c : moves) {
        SCOPED_TRACE(c.name);
        S3D result = c.to;
        map.ClipMove(c.from, c.to, c.radius, result);
        EXPECT_FLOAT_EQ(result.x, c.clipped.x);
        EXPECT_FLOAT_EQ(result.y, c.clipped.y);
        EXPECT_FLOAT_EQ(result.z, c.clipped.z);
        S3D pushed = c.to;
        map.PushOut(pushed, c.radius);
        EXPECT_FLOAT_EQ(pushed.x, c.pushed.x);
        EXPECT_FLOAT_EQ(pushed.y, c.pushed.y);
        EXPECT_FLOAT_EQ(pushed.z, c.pushed.z);
    }

    // Heights: the platform over its floor square wins; edges count.
    const struct {
        float x, z, height;
    } heights[] = {{0.5f, 7.5f, 2.0f}, {1.5f, 6.5f, 0.0f}, {0.0f, 8.0f, 2.0f}, {5, 15, 0},
                   {21, 0.5f, 0},      {22.0f, 0.5f, 0.0f}, {-0.1f, 0.5f, 0}};
    for (const auto& h : heights)
        EXPECT_EQ(map.GetHeight(h.x, h.z), h.height) << h.x << ", " << h.z;
    EXPECT_EQ(map.FindPolygon(22.0f, 0.0f), nullptr);  // the maximum x has no cell
    EXPECT_NE(map.FindPolygon(21.9f, 0.0f), nullptr);

    // Pick: a slanted ray through (5, 0, 5); a vertical one crosses no cell side.
    Vector3 picked{};
    math::Matrix identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    ASSERT_TRUE(map.Pick({1, 10, 1}, {9, -10, 9}, identity, picked));
    EXPECT_FLOAT_EQ(picked.x, 5.0f);
    EXPECT_FLOAT_EQ(picked.y, 0.0f);
    EXPECT_FLOAT_EQ(picked.z, 5.0f);
    EXPECT_FALSE(map.Pick({5.1f, 10, 5.1f}, {5.1f, -10, 5.1f}, identity, picked));
    // A ray through the platform (at z 7.6) and the floor under it (at z 8):
    // the smaller depth wins, z' = z first, then z' = y.
    ASSERT_TRUE(map.Pick({-1, 10, 6}, {3, -10, 10}, identity, picked));
    EXPECT_FLOAT_EQ(picked.y, 2.0f);
    EXPECT_FLOAT_EQ(picked.z, 7.6f);
    math::Matrix depthIsY{};
    depthIsY.m[1][2] = 1.0f;
    depthIsY.m[3][3] = 1.0f;
    ASSERT_TRUE(map.Pick({-1, 10, 6}, {3, -10, 10}, depthIsY, picked));
    EXPECT_FLOAT_EQ(picked.y, 0.0f);
    EXPECT_FLOAT_EQ(picked.z, 8.0f);

    // Debug lines: three per polygon; the doorway is shared, the wall beside it is not.
    std::vector<sealengine::CLine> lines;
    ASSERT_TRUE(map.GetDebugLines(lines));
    ASSERT_EQ(lines.size(), 3 * map.GetPolygons().size());
    auto colourOf = [&lines](Vector3 p, Vector3 q) {
        std::uint32_t colour = 0;
        for (const auto& line : lines)
            if (line.m_start.m_x == p.x && line.m_start.m_z == p.z && line.m_end.m_x == q.x &&
                line.m_end.m_z == q.z && line.m_start.m_colour == line.m_end.m_colour)
                colour = line.m_start.m_colour;
        return colour;
    };
    EXPECT_EQ(colourOf({4, 0, 10}, {6, 0, 10}), 0xFF800000u);  // the room's side of the doorway
    EXPECT_EQ(colourOf({6, 0, 10}, {4, 0, 10}), 0xFF800000u);  // the corridor's side
    EXPECT_EQ(colourOf({2, 0, 10}, {4, 0, 10}), 0xFF00FFFFu);  // the wall beside it
    EXPECT_EQ(colourOf({2, 0, 0}, {0, 0, 0}), 0xFF00FFFFu);
}

TEST(DetectPolygonMap, Paths) {
    Room room;
    CDetectPolygonMap& map = room.map;
    sealengine::CCamera wide, near;
    sealengine::CProjection wideProjection, nearProjection;
    WideView(wide, wideProjection);
    ShortView(near, nearProjection);

    // Inside one polygon: start, its centre, goal; nothing in between blocks.
    const S3D start{4.5f, 0, 3}, goal{5, 0, 3.7f};
    ASSERT_TRUE(map.FindPath(start, goal, wide, wideProjection));
    ASSERT_EQ(map.GetPath().size(), 3u);
    EXPECT_TRUE(Same(map.GetPath()[0], start));
    const CDetectPolygon* polygon = map.FindPolygon(4.5f, 3);
    EXPECT_TRUE(Same(map.GetPath()[1], {polygon->m_centre.x, polygon->m_centre.y, polygon->m_centre.z}));
    EXPECT_TRUE(Same(map.GetPath()[2], goal));
    ASSERT_EQ(map.GetSmoothPath().size(), 2u);
    EXPECT_TRUE(Same(map.GetSmoothPath()[1], goal));

    // Into the corridor from a corner: the raw path runs through polygon
    // centres; the smoothed one keeps only points it needs to pass the door.
    const S3D corner{1, 0, 1}, corridor{5, 0, 15};
    ASSERT_TRUE(map.FindPath(corner, corridor, wide, wideProjection));
    ASSERT_GE(map.GetPath().size(), 5u);
    EXPECT_TRUE(Same(map.GetPath().front(), corner));
    EXPECT_TRUE(Same(map.GetPath().back(), corridor));
    ASSERT_GE(map.GetSmoothPath().size(), 3u);
    EXPECT_LT(map.GetSmoothPath().size(), map.GetPath().size());
    EXPECT_TRUE(Same(map.GetSmoothPath().back(), corridor));
    // A straight line through the middle of the door needs no corner.
    ASSERT_TRUE(map.FindPath({5, 0, 1}, corridor, wide, wideProjection));
    EXPECT_EQ(map.GetSmoothPath().size(), 2u);

    // The island: unreachable, true with empty paths.
    ASSERT_TRUE(map.FindPath(corner, {21, 0, 0.5f}, wide, wideProjection));
    EXPECT_TRUE(map.GetPath().empty());
    EXPECT_TRUE(map.GetSmoothPath().empty());
    // Only through polygons beyond the far plane: false.
    EXPECT_FALSE(map.FindPath({5, 0, 1}, corridor, near, nearProjection));
    EXPECT_TRUE(map.GetPath().empty());
    // An end off the ground: false.
    EXPECT_FALSE(map.FindPath({5, 0, 1}, {30, 0, 30}, wide, wideProjection));
}

TEST(DetectPolygonMap, NeighboursWithinATolerance) {
    struct Case {
        const char* name;
        float shift;  // moves the second triangle's shared corners along x
        bool linked;
    };
    const Case cases[] = {{"exact", 0.0f, true}, {"0.03 apart (0.0009 squared)", 0.03f, true},
                          {"0.05 apart (0.0025 squared)", 0.05f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDetectPolygonList list;
        list.m_polygons.emplace_back(Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1});
        list.m_polygons.emplace_back(Vector3{c.shift, 0, 0}, Vector3{1 + c.shift, 0, 1}, Vector3{1, 0, 0});
        CDetectPolygonMap map;
        ASSERT_TRUE(map.Build({&list}));
        const auto& polygons = map.GetPolygons();
        EXPECT_EQ(polygons[0].m_neighbours[2] == &polygons[1], c.linked);
        EXPECT_EQ(polygons[1].m_neighbours[0] == &polygons[0], c.linked);
        // A move across the diagonal passes only where it is shared.
        S3D result{0.9f, 0, 0.1f};
        map.ClipMove({0.1f, 0, 0.9f}, {0.9f, 0, 0.1f}, 0.0f, result);
        EXPECT_EQ(result.x == 0.9f, c.linked);
    }
}

// Values from scripts: NaN, infinities and huge values have no cell.
TEST(DetectPolygonMap, PointsWithoutACell) {
    Room room;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf, -inf, 1e30f, -1e30f}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(room.map.GetHeight(bad, 5), 0.0f);
        EXPECT_EQ(room.map.GetHeight(5, bad), 0.0f);
        EXPECT_EQ(room.map.FindPolygon(bad, bad), nullptr);
        S3D point{bad, 0, 5};
        room.map.PushOut(point, 0.5f);
        S3D result{5, 0, bad};
        room.map.ClipMove({5, 0, 5}, {5, 0, bad}, 0.5f, result);
        room.map.ClipMove({5, 0, 5}, {5, 0, 5}, bad, result);
        Vector3 picked{};
        math::Matrix identity{};
        EXPECT_FALSE(room.map.Pick({bad, 1, 5}, {5, -1, bad}, identity, picked));
        sealengine::CCamera camera;
        sealengine::CProjection projection;
        WideView(camera, projection);
        EXPECT_FALSE(room.map.FindPath({bad, 0, 5}, {5, 0, 5}, camera, projection));
    }
    // An empty map answers the neutral values.
    CDetectPolygonMap empty;
    ASSERT_TRUE(empty.Build({}));
    EXPECT_EQ(empty.GetHeight(1, 1), 0.0f);
    S3D result{3, 0, 3};
    empty.ClipMove({1, 0, 1}, {3, 0, 3}, 0.5f, result);
    EXPECT_TRUE(Same(result, {3, 0, 3}));
}

TEST(DetectPolygonList, PositionAndBadIndices) {
    Room room;
    CDetectPolygonList moved;
    ASSERT_TRUE(moved.Create({10, 1, 0}, room.data));
    ASSERT_EQ(moved.m_polygons.size(), room.list.m_polygons.size());
    EXPECT_EQ(moved.m_polygons[0].m_vertices[0].x, room.list.m_polygons[0].m_vertices[0].x + 10);
    EXPECT_EQ(moved.m_polygons[0].m_vertices[0].y, room.list.m_polygons[0].m_vertices[0].y + 1);
    // A face naming a vertex outside the model fails the list.
    room.data.EditVertices().resize(3);
    EXPECT_FALSE(moved.Create({0, 0, 0}, room.data));
    EXPECT_TRUE(moved.m_polygons.empty());
}

}  // namespace
