/*
 * Checks two geometry helpers against hand-worked values. The segment test walks a table of
 * segment pairs, parallel and zero-length ones among them, and compares the returned distance,
 * both parameters and both closest points. The box test follows one box from its inverted empty
 * state through two added points to its centre.
 */
#include <gtest/gtest.h>

#include "engine3d/groundwork/capsule.h"
#include "engine3d/groundwork/clip_box.h"

namespace {

using math::Vector3;

TEST(ClosestPointsOfSegments, Cases) {
    struct Case {
        const char* name;
        Vector3 p1, q1, p2, q2;
        // The distance is squared: (1, 1, 1) and (4, 5, 1) lie 5 apart and their row expects 25. s
        // runs from p1 to q1 and t from p2 to q2, both within 0 to 1.
        float distance, s, t;
        Vector3 c1, c2;
    };
    const Case cases[] = {
        {"crossing at right angles, one unit apart", {-1, 0, 0}, {1, 0, 0}, {0, 1, -1}, {0, 1, 1}, 1, 0.5f,
         0.5f, {0, 0, 0}, {0, 1, 0}},
        // Parallel and overlapping: the denominator is 0, s = 0 and t matches.
        {"parallel overlapping", {2, 0, 0}, {4, 0, 0}, {0, 1, 0}, {4, 1, 0}, 1, 0, 0.5f, {2, 0, 0}, {2, 1, 0}},
        // Parallel with the matching t below 0: t = 0 and s clamped from it.
        {"parallel, second starting inside", {0, 0, 0}, {4, 0, 0}, {1, 2, 0}, {5, 2, 0}, 4, 0.25f, 0,
         {1, 0, 0}, {1, 2, 0}},
        {"first a point", {1, 3, 0}, {1, 3, 0}, {0, 0, 0}, {2, 0, 0}, 9, 0, 0.5f, {1, 3, 0}, {1, 0, 0}},
        {"second a point", {0, 0, 0}, {0, 0, 4}, {0, 2, 1}, {0, 2, 1}, 4, 0.25f, 0, {0, 0, 1}, {0, 2, 1}},
        {"two points", {1, 1, 1}, {1, 1, 1}, {4, 5, 1}, {4, 5, 1}, 25, 0, 0, {1, 1, 1}, {4, 5, 1}},
        {"beyond the ends: both clamped", {0, 0, 0}, {1, 0, 0}, {3, 0, 1}, {5, 0, 3}, 5, 1, 0, {1, 0, 0},
         {3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -1, outside the range of s and t, makes an output that the call leaves
        // unwritten fail its comparison.
        float s = -1, t = -1;
        Vector3 c1{}, c2{};
        const float distance = sealengine::ClosestPointsOfSegments(c.p1, c.q1, c.p2, c.q2, s, t, c1, c2);
        EXPECT_FLOAT_EQ(distance, c.distance);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_FLOAT_EQ(c1.x, c.c1.x);
        EXPECT_FLOAT_EQ(c1.y, c.c1.y);
        EXPECT_FLOAT_EQ(c1.z, c.c1.z);
        EXPECT_FLOAT_EQ(c2.x, c.c2.x);
        EXPECT_FLOAT_EQ(c2.y, c.c2.y);
        EXPECT_FLOAT_EQ(c2.z, c.c2.z);
    }
}

TEST(ClipBox, EmptyUntilTheFirstPoint) {
    sealengine::CClipBox box;
    EXPECT_TRUE(box.IsEmpty());
    // An empty box has its minimum above its maximum on all three axes.
    EXPECT_GT(box.m_minX, box.m_maxX);
    EXPECT_GT(box.m_minY, box.m_maxY);
    EXPECT_GT(box.m_minZ, box.m_maxZ);
    EXPECT_EQ(box.m_minX, 3.4028235e38f);
    box.Add(1, 2, 3);
    EXPECT_FALSE(box.IsEmpty());
    box.Add(-3, 4, 5);
    // The corners are now (-3, 2, 3) and (1, 4, 5), so the midpoint is (-1, 3, 4).
    const Vector3 centre = box.GetCenter();
    EXPECT_FLOAT_EQ(centre.x, -1);
    EXPECT_FLOAT_EQ(centre.y, 3);
    EXPECT_FLOAT_EQ(centre.z, 4);
}

}  // namespace
