#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine3d/library/tests/picking_test_support.h"
#include "engine3d/scene/model/instance.h"

namespace pickingtest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The fixture's floor model: 10 x 10 collision ground at height 1 with a
// wall along z = 10, seen from straight above its middle at height 40, in
// the scene's 800 x 600 viewport.
class PickingLibraryTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        if (HasFatalFailure())
            return;
        sealengine::CCamera& camera = Scene().m_camera;
        camera.m_x = 5.0f;
        camera.m_y = 40.0f;
        camera.m_z = 5.0f;
        camera.m_angleX = -90.0f;  // looking down
    }
    // The pixel of a world point, through function 296.
    bool ScreenOf(float x, float y, float z, int& sx, int& sy) {
        return Call(296, {0, F(x), F(y), F(z), P(&sx), P(&sy)}) == 1u;
    }
};

TEST_F(PickingLibraryTest, InvalidPluginsAnswerFalseAndWriteNothing) {
    ASSERT_EQ(Call(0, {}), 1u);
    ASSERT_EQ(Call(1, {1}), 1u);  // slot 1 released; the table holds 2 slots
    for (int plugin : {-1, 1, 2}) {
        SCOPED_TRACE(plugin);
        float x = kSentinel, y = kSentinel, z = kSentinel;
        int sx = -777, sy = -777;
        FloatArray xs({9.0f}), ys({9.0f}), zs({9.0f});
        const HLLCell refs[3] = {P(&x), P(&y), P(&z)};
        struct Row {
            int function;
            std::vector<HLLCell> arguments;
        };
        const Row rows[] = {
            {289, {I(plugin), 0, 400, 300, refs[0], refs[1], refs[2]}},
            {290, {I(plugin), F(5), F(5), refs[1]}},
            {291, {I(plugin), F(5), 0, F(5), F(6), 0, F(6), F(0.5f), refs[0], refs[1], refs[2]}},
            {292, {I(plugin), 400, 300, refs[0], refs[1], refs[2]}},
            {293, {I(plugin), F(1), F(1), F(1), F(8), F(1), F(8)}},
            {294, {I(plugin), P<IVMArray>(&xs), P<IVMArray>(&ys), P<IVMArray>(&zs)}},
            {295, {I(plugin), P<IVMArray>(&xs), P<IVMArray>(&ys), P<IVMArray>(&zs)}},
            {296, {I(plugin), F(5), F(1), F(5), P(&sx), P(&sy)}},
        };
        for (const Row& row : rows)
            EXPECT_EQ(Call(row.function, row.arguments), 0u) << row.function;
        EXPECT_EQ(x, kSentinel);
        EXPECT_EQ(y, kSentinel);
        EXPECT_EQ(z, kSentinel);
        EXPECT_EQ(sx, -777);
        EXPECT_EQ(sy, -777);
        for (FloatArray* array : {&xs, &ys, &zs})
            EXPECT_EQ(array->m_values, std::vector<float>{9.0f});
    }
}

TEST_F(PickingLibraryTest, HeightAndMovesFollowTheGroundAndHostileValuesStayNeutral) {
    // No collision mesh yet: no ground, and a move stays where it started.
    float x = kSentinel, y = kSentinel, z = kSentinel;
    EXPECT_EQ(Call(290, {0, F(5), F(5), P(&y)}), 1u);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(Call(291, {0, F(5), F(3), F(5), F(6), F(0), F(6), F(0.5f), P(&x), P(&y), P(&z)}), 1u);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(z, 5.0f);

    LoadModel("Floor", 0, 0, 0);
    struct Height {
        float x, z, height;
    };
    const float huge = 1e30f;
    for (const Height& c : {Height{5, 5, 1}, Height{50, 50, 0}, Height{kNaN, 5, 0}, Height{5, kNaN, 0},
                            Height{huge, -huge, 0}, Height{-huge, huge, 0}}) {
        y = kSentinel;
        EXPECT_EQ(Call(290, {0, F(c.x), F(c.z), P(&y)}), 1u);
        EXPECT_EQ(y, c.height) << c.x << " " << c.z;
    }

    // The model's own height grid (function 147) takes the same values:
    // the marked mesh's height inside, no answer for a point that is no
    // number or far outside.
    struct ModelHeight {
        float x, z;
        HLLCell found;
    };
    for (const ModelHeight& c : {ModelHeight{5, 5, 1}, ModelHeight{kNaN, 5, 0}, ModelHeight{5, kNaN, 0},
                                 ModelHeight{huge, -huge, 0}, ModelHeight{-huge, huge, 0}}) {
        y = kSentinel;
        EXPECT_EQ(Call(147, {0, 0, F(c.x), F(c.z), P(&y)}), c.found) << c.x << " " << c.z;
        if (c.found)
            EXPECT_FLOAT_EQ(y, 1.5f);
        else
            EXPECT_TRUE(y == kSentinel || std::isfinite(y)) << y;
    }

    // Towards the open edge at z = 10: held the radius inside it, at the
    // ground's height.
    EXPECT_EQ(Call(291, {0, F(5), F(0), F(5), F(5), F(0), F(12), F(0.5f), P(&x), P(&y), P(&z)}), 1u);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FLOAT_EQ(z, 9.5f);
    struct Move {
        float to[3];
        float radius;
    };
    for (const Move& c : {Move{{kNaN, 0, 5}, 0.5f}, Move{{5, 0, kNaN}, 0.5f}, Move{{huge, 0, -huge}, 0.5f},
                          Move{{6, 0, 6}, kNaN}, Move{{6, 0, 6}, huge}, Move{{-huge, huge, huge}, -huge}}) {
        x = y = z = kSentinel;
        EXPECT_EQ(Call(291, {0, F(5), F(0), F(5), F(c.to[0]), F(c.to[1]), F(c.to[2]), F(c.radius), P(&x), P(&y),
                             P(&z)}),
                  1u);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
            << c.to[0] << " " << c.to[2] << " r " << c.radius << ": " << x << " " << y << " " << z;
    }
    // Hostile starting points too.
    for (float bad : {kNaN, huge, -huge}) {
        x = y = z = kSentinel;
        EXPECT_EQ(Call(291, {0, F(bad), F(0), F(bad), F(5), F(0), F(5), F(0.5f), P(&x), P(&y), P(&z)}), 1u);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << bad << ": " << x << " " << z;
    }
}

TEST_F(PickingLibraryTest, GroundPickAndScreenPointsAgree) {
    LoadModel("Floor", 0, 0, 0);
    struct Point {
        float x, z;
    };
    // One pixel is 1/24 of a unit at this distance.
    for (const Point& c : {Point{5, 5}, Point{2, 3}, Point{8.5f, 7}, Point{0.5f, 9.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z);
        int sx = -1, sy = -1;
        ASSERT_TRUE(ScreenOf(c.x, 1.0f, c.z, sx, sy));
        float x = kSentinel, y = kSentinel, z = kSentinel;
        EXPECT_EQ(Call(292, {0, I(sx), I(sy), P(&x), P(&y), P(&z)}), 1u);
        EXPECT_NEAR(x, c.x, 0.05f);
        EXPECT_FLOAT_EQ(y, 1.0f);
        EXPECT_NEAR(z, c.z, 0.05f);
    }
    int sx = -1, sy = -1;
    ASSERT_TRUE(ScreenOf(5, 1, 5, sx, sy));
    EXPECT_EQ(sx, 400);
    EXPECT_EQ(sy, 299);
    ASSERT_TRUE(ScreenOf(6, 1, 6, sx, sy));
    EXPECT_EQ(sx, 424);  // +x to the right, +z up the screen
    EXPECT_EQ(sy, 275);

    // Outside the viewport, beside the ground, behind the camera: false, and
    // the outputs keep what they held.
    struct Pixel {
        int x, y;
    };
    for (const Pixel& c : {Pixel{800, 300}, Pixel{-1, 300}, Pixel{400, 600}, Pixel{5, 5}}) {
        float x = kSentinel, y = kSentinel, z = kSentinel;
        EXPECT_EQ(Call(292, {0, I(c.x), I(c.y), P(&x), P(&y), P(&z)}), 0u) << c.x << ", " << c.y;
        EXPECT_EQ(x, kSentinel);
        EXPECT_EQ(y, kSentinel);
        EXPECT_EQ(z, kSentinel);
    }
    sx = sy = -777;
    for (const sealengine::S3D& p : {sealengine::S3D{5, 50, 5}, sealengine::S3D{500, 1, 5},
                                     sealengine::S3D{kNaN, 1, 5}, sealengine::S3D{1e30f, 1, -1e30f}}) {
        EXPECT_FALSE(ScreenOf(p.x, p.y, p.z, sx, sy)) << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(sx, -777);
        EXPECT_EQ(sy, -777);
    }
}

TEST_F(PickingLibraryTest, InstancePickHitsTheModelWhereItLiesInItsOwnSpace) {
    // The floor model placed 20 units along x: the pick ignores the
    // placement and finds the model where its own coordinates put it.
    LoadModel("Floor", 20, 0, 0);
    const int empty = Scene().m_instances.Add(&Scene().m_ground);
    int sx = -1, sy = -1;
    ASSERT_TRUE(ScreenOf(5, 1, 5, sx, sy));
    float x = kSentinel, y = kSentinel, z = kSentinel;
    EXPECT_EQ(Call(289, {0, 0, I(sx), I(sy), P(&x), P(&y), P(&z)}), 1u);
    EXPECT_NEAR(x, 5.0f, 0.05f);
    EXPECT_FLOAT_EQ(y, 1.5f);
    EXPECT_NEAR(z, 5.0f, 0.05f);

    ASSERT_TRUE(ScreenOf(21, 1, 5, sx, sy));  // where the instance stands
    struct Row {
        int instance, x, y;
    };
    for (const Row& c : {Row{0, sx, sy}, Row{0, 800, 10}, Row{empty, 400, 299}, Row{-1, 400, 299},
                         Row{empty + 1, 400, 299}}) {
        x = y = z = kSentinel;
        EXPECT_EQ(Call(289, {0, I(c.instance), I(c.x), I(c.y), P(&x), P(&y), P(&z)}), 0u)
            << c.instance << " " << c.x << ", " << c.y;
        EXPECT_EQ(x, kSentinel);
        EXPECT_EQ(y, kSentinel);
        EXPECT_EQ(z, kSentinel);
    }
}

TEST_F(PickingLibraryTest, PathsFillTheThreeArraysAndAFailedSearchEmptiesThem) {
    LoadModel("Floor", 0, 0, 0);
    FloatArray xs, ys, zs;
    const std::vector<HLLCell> arrays = {0, P<IVMArray>(&xs), P<IVMArray>(&ys), P<IVMArray>(&zs)};
    // Before any search: no path, empty arrays.
    xs.m_values = {7.0f};
    EXPECT_EQ(Call(294, arrays), 1u);
    EXPECT_TRUE(xs.m_values.empty());

    ASSERT_EQ(Call(293, {0, F(1), F(1), F(1), F(8), F(1), F(8)}), 1u);
    EXPECT_EQ(Call(294, arrays), 1u);
    const std::size_t n = xs.m_values.size();
    ASSERT_GE(n, 3u);  // start, the polygons' centres, goal
    EXPECT_EQ(ys.m_values.size(), n);
    EXPECT_EQ(zs.m_values.size(), n);
    EXPECT_EQ(xs.m_values.front(), 1.0f);
    EXPECT_EQ(zs.m_values.front(), 1.0f);
    EXPECT_EQ(xs.m_values.back(), 8.0f);
    EXPECT_EQ(zs.m_values.back(), 8.0f);
    const std::vector<sealengine::S3D> raw = Scene().m_ground.GetPath();
    ASSERT_EQ(raw.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(xs.m_values[i], raw[i].x);
        EXPECT_EQ(ys.m_values[i], raw[i].y);
        EXPECT_EQ(zs.m_values[i], raw[i].z);
    }
    // Nothing stands between start and goal: the smooth path is the two ends.
    EXPECT_EQ(Call(295, arrays), 1u);
    EXPECT_EQ(xs.m_values, (std::vector<float>{1.0f, 8.0f}));
    EXPECT_EQ(ys.m_values, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(zs.m_values, (std::vector<float>{1.0f, 8.0f}));

    // A refused size or a missing array fails.
    zs.m_refuse = true;
    EXPECT_EQ(Call(294, arrays), 0u);
    zs.m_refuse = false;
    EXPECT_EQ(Call(295, {0, P<IVMArray>(&xs), 0, P<IVMArray>(&zs)}), 0u);

    // A second floor nobody can walk to: the search ends without a path and
    // the arrays come back empty.
    LoadModel("Floor", 20, 0, 0);
    ASSERT_EQ(Call(293, {0, F(1), F(1), F(1), F(25), F(1), F(5)}), 1u);
    for (int function : {294, 295}) {
        xs.m_values = ys.m_values = zs.m_values = {3.0f};
        EXPECT_EQ(Call(function, arrays), 1u);
        EXPECT_TRUE(xs.m_values.empty() && ys.m_values.empty() && zs.m_values.empty()) << function;
    }
    // A start on no ground: the search fails, and so is any old path gone.
    ASSERT_EQ(Call(293, {0, F(1), F(1), F(1), F(8), F(1), F(8)}), 1u);
    EXPECT_EQ(Call(293, {0, F(50), F(0), F(50), F(8), F(1), F(8)}), 0u);
    EXPECT_EQ(Call(293, {0, F(kNaN), F(0), F(1e30f), F(8), F(1), F(8)}), 0u);
    EXPECT_EQ(Call(294, arrays), 1u);
    EXPECT_TRUE(xs.m_values.empty() && ys.m_values.empty() && zs.m_values.empty());
}

}  // namespace
}  // namespace pickingtest
