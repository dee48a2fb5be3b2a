/*
 * Checks a six-entry debug settings store, the builder that turns skinned vertex normals into
 * coloured line ends, and the object that keeps those lines in a vertex buffer. The builder tests
 * share one three-bone palette and compare against positions worked out by hand. The buffer tests
 * run on a recording device, so what reached it can be read back from its log. There the order
 * matters: create with a size, fill, then draw, and a draw before the first fill succeeds without
 * touching the device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine3d/groundwork/debug_mode.h"
#include "engine3d/drawing/drawables/debug_normal.h"
#include "engine3d/drawing/renderer.h"
#include "graphics/tests/engine_test_support.h"

namespace {

using sealengine::CDebugMode;
using sealengine::CDebugNormal;
using sealengine::DebugLineVertex;
using sealengine::SkinnedNormal;
using sealengine::SkinnedVertex;

TEST(DebugModeTest, SixSettingsOffAndTheShaderDebugValue) {
    CDebugMode mode;
    ASSERT_EQ(mode.m_settings.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mode.Get(i), 0);
    EXPECT_EQ(mode.Get(6), 0);
    EXPECT_EQ(mode.Get(-1), 0);
    EXPECT_FALSE(mode.Set(6, 1));
    EXPECT_TRUE(mode.Set(2, 7));
    EXPECT_EQ(mode.Get(2), 7);

    // Each pair is the value stored in setting 5 and the shader value expected from it. 1 to 3
    // pass through, while 4, 5 and -1 come back as 0.
    const int values[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 0}, {-1, 0}};
    for (const auto& value : values) {
        mode.Set(5, value[0]);
        EXPECT_EQ(mode.GetShaderDebug(), value[1]) << value[0];
    }
    mode.m_settings.resize(3);  // a short vector: setting 5 counts as off
    EXPECT_EQ(mode.GetShaderDebug(), 0);
}

math::Matrix Identity() {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Bone 0 moves by +1 on x; bone 1 turns a quarter about z (x to y) and lifts
// by 2 on z; bone 2 is projective (w = 2), halving positions.
std::vector<math::Matrix> Bones() {
    math::Matrix move = Identity();
    // Translation sits in row 3 because points are row vectors multiplied from the left.
    move.m[3][0] = 1;
    // Row 0 sends x to y and row 1 sends y to -x, so (1, 0, 0) becomes (0, 1, 0) and, with the
    // lift, (0, 1, 2).
    const math::Matrix turn{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 1}}};
    math::Matrix half = Identity();
    half.m[3][3] = 2;
    return {move, turn, half};
}

void ExpectEnd(const DebugLineVertex& v, float x, float y, float z, std::uint32_t colour, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-6f) << what;
    EXPECT_NEAR(v.y, y, 1e-6f) << what;
    EXPECT_NEAR(v.z, z, 1e-6f) << what;
    EXPECT_EQ(v.colour, colour) << what;
}

TEST(DebugNormalTest, LinesOfASkinnedQuad) {
    // A vertex is a position, its bone indices and their weights. The third is shared half and
    // half by bones 0 and 1.
    const std::vector<SkinnedVertex> vertices = {
        {0, 0, 0, {0}, {1.0f}}, {1, 0, 0, {1}, {1.0f}}, {1, 1, 0, {0, 1}, {0.5f, 0.5f}},
        {0, 1, 0, {0}, {1.0f}}, {2, 4, 6, {2}, {1.0f}},
    };
    // The fourth number is the index of the vertex the normal belongs to. Vertex 1 has two
    // normals, so six normals give twelve line ends.
    const std::vector<SkinnedNormal> normals = {
        {0, 0, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 2}, {0, 0, 0, 3}, {0, 3, 0, 4}, {0, 0, 2, 1},
    };
    std::vector<DebugLineVertex> lines;
    ASSERT_TRUE(CDebugNormal::BuildLines(vertices, normals, Bones(), lines));
    ASSERT_EQ(lines.size(), 12u);
    const std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
    ExpectEnd(lines[0], 1, 0, 0, red, "moved");
    ExpectEnd(lines[1], 1, 0, 0.015f, green, "moved normal");
    ExpectEnd(lines[2], 0, 1, 2, red, "turned");
    ExpectEnd(lines[3], 0, 1.015f, 2, green, "turned normal");
    // Half of (2, 1, 0) and of (-1, 1, 2); the normal between x and y.
    const float d = 0.015f / std::sqrt(2.0f);
    ExpectEnd(lines[4], 0.5f, 1, 1, red, "blended");
    ExpectEnd(lines[5], 0.5f + d, 1 + d, 1, green, "blended normal");
    // A zero normal has no direction to normalise, so both ends must coincide instead of turning
    // into NaN.
    ExpectEnd(lines[6], 1, 1, 0, red, "zero normal");
    ExpectEnd(lines[7], 1, 1, 0, green, "zero normal ends where it starts");
    ExpectEnd(lines[8], 1, 2, 3, red, "divided by w");
    // The input normal is 3 long and the line still measures 0.015, so the length comes from the
    // unit direction.
    ExpectEnd(lines[9], 1, 2.015f, 3, green, "normalised");
    ExpectEnd(lines[11], 0, 1, 2.015f, green, "second normal of a vertex");
}

TEST(DebugNormalTest, RecordsOutsideTheModelBuildNothing) {
    std::vector<DebugLineVertex> lines;
    // The palette has bones 0 to 2, so index 3 is the first one outside it, even as the second
    // influence.
    const std::vector<SkinnedVertex> badBone = {{0, 0, 0, {0, 3}, {0.5f, 0.5f}}};
    EXPECT_FALSE(CDebugNormal::BuildLines(badBone, {{0, 1, 0, 0}}, Bones(), lines));
    const std::vector<SkinnedVertex> negative = {{0, 0, 0, {-1}, {1.0f}}};
    EXPECT_FALSE(CDebugNormal::BuildLines(negative, {{0, 1, 0, 0}}, Bones(), lines));
    const std::vector<SkinnedVertex> good = {{0, 0, 0, {0}, {1.0f}}};
    // One vertex exists, so a normal for vertex 1 is refused.
    EXPECT_FALSE(CDebugNormal::BuildLines(good, {{0, 1, 0, 1}}, Bones(), lines));
    EXPECT_TRUE(lines.empty());
}

class DebugNormalDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_state = std::make_shared<platform::gpu::CRecordingState>();
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
    }

    // Declared before the engine, which is given its address, so it is destroyed after the engine.
    graphtest::CTestDXOption m_option;
    std::shared_ptr<platform::gpu::CRecordingState> m_state;
    graphtest::EnginePtr m_engine;
    sealengine::CRenderer m_renderer;
};

TEST_F(DebugNormalDeviceTest, NoVerticesNoBufferAndNothingDrawn) {
    CDebugNormal normal;
    ASSERT_TRUE(normal.Create(m_engine.get(), 0));
    EXPECT_EQ(normal.m_vertexBuffer, nullptr);
    EXPECT_FALSE(normal.Fill({}, {}, Bones()));
    EXPECT_FALSE(normal.m_filled);
    m_state->ClearLog();
    EXPECT_TRUE(normal.Draw(m_engine.get(), &m_renderer, Identity()));
    EXPECT_TRUE(m_state->log.empty());
}

TEST_F(DebugNormalDeviceTest, FilledOnceWrittenAndOnlyThenDrawn) {
    CDebugNormal normal;
    ASSERT_TRUE(normal.Create(m_engine.get(), 2));
    ASSERT_NE(normal.m_vertexBuffer, nullptr);
    // Two normals with two ends each.
    EXPECT_EQ(normal.m_vertexBuffer->GetCount(), 4);
    m_state->ClearLog();
    EXPECT_TRUE(normal.Draw(m_engine.get(), &m_renderer, Identity()));  // before the first fill
    EXPECT_TRUE(m_state->log.empty());
    // With a buffer present an empty fill succeeds, unlike the fill above on an object created for
    // zero normals.
    EXPECT_TRUE(normal.Fill({}, {}, Bones()));  // a model without vertices

    const std::vector<SkinnedVertex> vertices = {{0, 0, 0, {0}, {1.0f}}, {1, 0, 0, {1}, {1.0f}}};
    const std::vector<SkinnedNormal> normals = {{0, 0, 1, 0}, {1, 0, 0, 1}};
    ASSERT_TRUE(normal.Fill(vertices, normals, Bones()));
    EXPECT_TRUE(normal.m_filled);
    std::vector<DebugLineVertex> expected;
    ASSERT_TRUE(CDebugNormal::BuildLines(vertices, normals, Bones(), expected));
    const auto* written = static_cast<const DebugLineVertex*>(normal.m_vertexBuffer->Lock());
    ASSERT_NE(written, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(written[i].x, expected[i].x);
        EXPECT_EQ(written[i].z, expected[i].z);
        EXPECT_EQ(written[i].colour, expected[i].colour);
    }
    normal.m_vertexBuffer->Unlock();

    // More normals than the buffer holds, or a bone outside the matrices:
    // refused without a write.
    EXPECT_FALSE(normal.Fill(vertices, {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}, Bones()));
    EXPECT_FALSE(normal.Fill({{0, 0, 0, {5}, {1.0f}}}, {{0, 0, 1, 0}}, Bones()));

    // Filled: the draw goes as far as the renderer's shader, which is not
    // there yet, and fails before drawing.
    m_state->ClearLog();
    EXPECT_FALSE(normal.Draw(m_engine.get(), &m_renderer, Identity()));
    EXPECT_EQ(m_state->Count("DrawPrimitive"), 0u);

    normal.Release();
    EXPECT_EQ(normal.m_vertexBuffer, nullptr);
    EXPECT_FALSE(normal.m_filled);
}

}  // namespace
