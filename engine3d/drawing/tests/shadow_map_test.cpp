/*
 * Checks the shadow map and the list that drives it against matrices worked out by hand, on an
 * engine whose device calls are recorded in a log. Light and camera values go into fields first, a
 * fit then turns them into the light view and projection, and their product times the texture
 * mapping gives the matrix for reading the shadow. Drawing comes between Begin and End, and is
 * judged by the logged calls and shader constants. Error messages collect in a queue shared by the
 * tests, so the fixture empties it before and after each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/drawing/shadow_map.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "engine3d/groundwork/tests/error_queue.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/tests/engine_test_support.h"
#include "testing/temp_folder.h"

namespace {

using sealengine::CShadowMap;
using sealengine::CSplitShadowMap;

using scenetest::TakeErrors;

// The tolerance is absolute and holds for each element on its own. It serves matrices reached by a
// different route than the code under test, where rounding differs in the last digits.
void ExpectMatrixNear(const math::Matrix& a, const math::Matrix& b, float tolerance, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// Compares bits, not values, so 0 and -0 count as different. That is strict enough to show that a
// failed call left a matrix untouched, or that a product was formed from the same factors in the
// same order.
bool SameMatrix(const math::Matrix& a, const math::Matrix& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Multiplies the row vector (x, y, z, 1) by the matrix, so the translation sits in row 3. The
// result is not divided by w; callers that go through a perspective matrix must do that
// themselves.
math::Vector4 Apply(const math::Matrix& m, float x, float y, float z) {
    float o[4];
    for (int c = 0; c < 4; ++c)
        o[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
    return {o[0], o[1], o[2], o[3]};
}

// The engine is given the address of m_option and the shader manager holds the engine, so the
// members are declared in that order and destroyed in reverse.
class ShadowMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        // Drops whatever the set-up queued, since the tests compare the whole queue with an exact
        // list.
        TakeErrors();
    }
    // The manager goes while its engine still exists. The queue is emptied last, so that messages
    // from the release do not reach the next test.
    void TearDown() override {
        m_manager.reset();
        TakeErrors();
    }
    // The shader manager must be set before Create, which fails without one. A failure here is
    // only recorded, because the ASSERT macros cannot be used in a function that returns a value;
    // the caller then gets a map that was not created.
    std::unique_ptr<CShadowMap> MakeMap(int shift) {
        auto map = std::make_unique<CShadowMap>(m_engine.get());
        map->m_shaderManager = m_manager.get();
        EXPECT_TRUE(map->Create(shift));
        return map;
    }

    testsupport::TempFolder m_folder;
    std::shared_ptr<platform::gpu::CRecordingState> m_state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
};

TEST_F(ShadowMapTest, CreateSizesMappingDiscAndFailures) {
    struct Case {
        int shift;
        int size;
    };
    // The shift counts modulo 32, a negative one too (-1 is 31).
    for (const Case& c : {Case{0, 4096}, Case{2, 1024}, Case{12, 1}, Case{31, 1}, Case{32, 4096}, Case{-1, 1}}) {
        // The side is 4096 shifted right by the low five bits of the shift: 2 gives 1024 and 12
        // gives 1. A shift of 31 would leave 0, but the side stays at least 1.
        auto map = MakeMap(c.shift);
        EXPECT_TRUE(map->m_created) << c.shift;
        EXPECT_EQ(map->m_width, c.size) << c.shift;
        EXPECT_EQ(map->m_height, c.size) << c.shift;
        // The shift is stored as it was given, not reduced: 32 stays 32 although it sizes the map
        // like 0.
        EXPECT_EQ(map->m_sizeShift, c.shift);
        EXPECT_EQ(map->m_shadowTexture->GetWidth(), c.size);
        EXPECT_EQ(map->m_blur.m_targetB.m_width, c.size);
        // Half moves the centre of the -1 to 1 range to the middle of the texture, and the rest is
        // half a texel. For 1024 that is 0.5 + 0.5 / 1024 = 0.50048828.
        const float t = 0.5f + 0.5f / static_cast<float>(c.size);
        EXPECT_EQ(map->m_textureMapping.m[3][0], t);
        EXPECT_EQ(map->m_textureMapping.m[3][1], t);
        if (c.size == 1024) {
            EXPECT_FLOAT_EQ(map->m_textureMapping.m[3][0], 0.50048828f);
        }
        map->Release();
        EXPECT_FALSE(map->m_created);
        EXPECT_EQ(map->m_sizeShift, 0);
        EXPECT_EQ(map->m_shadowTexture, nullptr);
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});

    // The disc: 32 rim points and the centre, 32 triangles about it.
    const std::vector<float> v = CShadowMap::DiscVertices();
    ASSERT_EQ(v.size(), 33u * 3);
    // The rim points are 360 / 32 = 11.25 degrees apart, three floats each, and the angle runs
    // from +z towards +x. Point 8 is therefore at 90 degrees and point 16 at 180, where z is -1.
    EXPECT_FLOAT_EQ(v[8 * 3], 1.0f);  // 90 degrees: (1, 0, 0)
    EXPECT_NEAR(v[8 * 3 + 2], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[16 * 3 + 2], -1.0f);
    const std::vector<unsigned short> i = CShadowMap::DiscIndices();
    ASSERT_EQ(i.size(), 96u);
    // Each triangle joins two neighbouring rim points to the centre, number 32. The last one must
    // wrap from 31 back to 0, or the disc would have a gap.
    EXPECT_EQ((std::vector<unsigned short>(i.begin(), i.begin() + 3)), (std::vector<unsigned short>{0, 1, 32}));
    EXPECT_EQ((std::vector<unsigned short>(i.end() - 3, i.end())), (std::vector<unsigned short>{31, 0, 32}));

    // Without a shader manager: the blur's message, then the map's.
    CShadowMap bare(m_engine.get());
    // The blur buffer fails first and the map adds its own message after it, so the order in the
    // queue shows the failure passing outwards. The map is left without a texture.
    EXPECT_FALSE(bare.Create(4));
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{
                                common::SJ("CBlurBuffer::Create()\nシェーダマネージャが設定されていません"),
                                common::SJ("シャドウマップ用バッファの作成に失敗しました")}));
    EXPECT_FALSE(bare.m_created);
    EXPECT_EQ(bare.m_shadowTexture, nullptr);
}

TEST_F(ShadowMapTest, FitSphereOnTwoSpheresAndOnNone) {
    auto map = MakeMap(4);
    // Light straight down, camera looking along +z: the light's up is +z.
    map->m_lightDirection[1] = -1.0f;
    // The length of 5 must not matter: the expected matrix below is built from unit directions.
    map->m_cameraDirection[2] = 5.0f;
    sealengine::CSphereVolumeList spheres;
    spheres.m_list = {{0, 0, 0, 1}, {4, 0, 0, 1}};
    map->FitSphere(spheres);
    // Bounding sphere (2, 0, 0) radius 3; G = 3.09; eye (2, 3.09, 0). Both
    // centres lie 3.09 ahead: near 2.09, far 4.09. So x' = (x - 2) / G,
    // y' = z / G, z' = (1 - y) / 2.2.
    const float G = 3.09f;
    // Depth is stretched over 2.2, a tenth more than the 2 between near and far. The nearest
    // centre, y = 1, gets 0 and y = -1 gets 2 / 2.2, about 0.909, which stays short of the far
    // end.
    const math::Matrix expected{{{1 / G, 0, 0, 0}, {0, 0, -1 / 2.2f, 0}, {0, 1 / G, 0, 0}, {-2 / G, 0, 1 / 2.2f, 1}}};
    ExpectMatrixNear(map->m_lightView, expected, 1e-5f, "light view");
    // The sphere fit puts the scaling into the light view itself, so the projection has nothing
    // left to do and the product equals the view bit for bit.
    EXPECT_TRUE(SameMatrix(map->m_lightProjection, sealengine::IdentityMatrix()));
    EXPECT_TRUE(SameMatrix(map->m_lightViewProjection, map->m_lightView));
    math::Matrix texture;
    math::MatrixMultiply(map->m_lightView, map->m_textureMapping, &texture);
    EXPECT_TRUE(SameMatrix(map->m_shadowTextureMatrix, texture));

    // No spheres: G = 0.1, the eye 0.1 behind the origin along the light;
    // near and far stay at the float limits.
    spheres.m_list.clear();
    map->FitSphere(spheres);
    const math::Vector4 origin = Apply(map->m_lightView, 0, 0, 0);
    // Only x and y are looked at, because the depth column comes from near and far values that no
    // sphere has set.
    EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-6f);
    const math::Vector4 right = Apply(map->m_lightView, 0.1f, 0, 0);
    EXPECT_NEAR(right.x - origin.x, 1.0f, 1e-5f);  // scaled by 1 / 0.1
}

TEST_F(ShadowMapTest, FitSliceCoversTheSliceAndKeepsMatricesOnASingularCamera) {
    CSplitShadowMap split;
    split.m_shaderManager = m_manager.get();
    ASSERT_TRUE(split.Create(4, m_engine.get()));
    sealengine::CProjection projection;
    projection.Setup(320, 240, 1.0f, 100.0f, 60.0f);
    split.SetCameraProjection(projection);
    split.m_cameraPosition[1] = 2.0f;
    split.m_cameraDirection[2] = 1.0f;
    split.m_cameraView = math::MatrixLookAt({0, 2, 0}, {0, 2, 1}, {0, 1, 0});
    split.m_lightDirection[0] = -1.0f;
    split.m_lightDirection[1] = -2.0f;  // normalised on the way into the map
    split.m_splitValueB = 3.0f;
    sealengine::CSphereVolumeList none;
    // The second argument picks the fit: 0 goes by the spheres, 1 by the slice of the camera's
    // view between the two depths. The empty list shows that the slice fit needs no spheres.
    ASSERT_TRUE(split.Prepare(0, 1, none, 0.0f, 0.965f));
    CShadowMap& map = *split.m_maps[0];
    EXPECT_FLOAT_EQ(map.m_lightDirection[0], -1.0f / std::sqrt(5.0f));
    // The split's m_splitValueB reaches the map as its back distance.
    EXPECT_EQ(map.m_backDistance, 3.0f);

    // Every corner of the slice lands inside the map sideways (|x / w| ≤ 1,
    // one of them on the edge) and in front of the light (w > 0).
    math::Matrix inverseProjection, inverseView, toWorld;
    ASSERT_TRUE(math::MatrixInverse(projection.m_matrix, &inverseProjection));
    ASSERT_TRUE(math::MatrixInverse(split.m_cameraView, &inverseView));
    // Undoes the projection first and the view second, taking a corner from projected space to the
    // world. The slice bounds 0 and 0.965 are thus projected depths, not world distances, and each
    // result still needs its divide by w.
    math::MatrixMultiply(inverseProjection, inverseView, &toWorld);
    float widest = 0.0f;
    for (float z : {0.0f, 0.965f})
        for (auto [x, y] : {std::pair{-1.f, 1.f}, {1.f, 1.f}, {1.f, -1.f}, {-1.f, -1.f}}) {
            const math::Vector4 world = Apply(toWorld, x, y, z);
            const math::Vector4 p =
                Apply(map.m_lightViewProjection, world.x / world.w, world.y / world.w, world.z / world.w);
            // A corner behind the light would have a negative w, and the divide would mirror it
            // into the map and hide the error.
            ASSERT_GT(p.w, 0.0f);
            widest = std::max(widest, std::fabs(p.x / p.w));
        }
    // Not just at most 1 but equal to it: a looser fit would cover the slice too, but waste part
    // of the map.
    EXPECT_NEAR(widest, 1.0f, 1e-4f);

    // The same matrices worked out step by step here: light (-1, -2, 0) / √5,
    // camera along +z, so up = normalise(L × normalise(B × L)).
    {
        const float s5 = std::sqrt(5.0f);
        const math::Vector3 L{-1 / s5, -2 / s5, 0}, B{0, 0, 1};
        // Here side is (2, -1, 0) / √5 and up comes out as (0, 0, 1), the camera's own direction,
        // because the light is at right angles to it. In general up is the camera direction with
        // its part along the light removed.
        math::Vector3 side = math::Vec3Cross(B, L), up;
        math::Vec3NormalizeInPlace(&side);
        up = math::Vec3Cross(L, side);
        math::Vec3NormalizeInPlace(&up);
        const math::Vector3 eye{0, 2, 0};
        // This first view stands at the camera and looks along the light. It serves only to
        // measure the slice's box in the light's axes.
        const math::Matrix V1 = math::MatrixLookAt(eye, {eye.x + L.x, eye.y + L.y, eye.z + L.z}, up);
        std::vector<math::Vector3> world;
        for (float z : {0.0f, 0.965f})
            for (auto [x, y] : {std::pair{-1.f, 1.f}, {1.f, 1.f}, {1.f, -1.f}, {-1.f, -1.f}}) {
                const math::Vector4 w = Apply(toWorld, x, y, z);
                world.push_back({w.x / w.w, w.y / w.w, w.z / w.w});
            }
        math::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const math::Vector3& p : world) {
            const math::Vector4 q = Apply(V1, p.x, p.y, p.z);
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        // The final eye lies D before the box along up, so the corners run from D to U on that
        // axis.
        const float D = 3.0f, U = hi.y - lo.y + D;
        math::Matrix inverseV1;
        ASSERT_TRUE(math::MatrixInverse(V1, &inverseV1));
        // The new eye is centred on the box in x and in depth, and moved back along up. The point
        // is found in the axes of V1 and then taken to the world.
        const math::Vector4 P = Apply(inverseV1, (lo.x + hi.x) / 2, lo.y - D, (lo.z + hi.z) / 2);
        const math::Matrix V2 = math::MatrixLookAt({P.x, P.y, P.z}, {P.x + L.x, P.y + L.y, P.z + L.z}, up);
        float h = 0, g = 0;
        for (const math::Vector3& p : world) {
            const math::Vector4 q = Apply(V2, p.x, p.y, p.z);
            // The perspective runs along up, not along the light, so y is the divisor. The corners
            // start at y = D = 3, which keeps it away from zero.
            h = std::max(h, std::fabs(q.x / q.y));
            g = std::max(g, std::fabs(q.z / q.y));
        }
        // Sets w to y and maps y from D..U to 0..1 after the divide. With D = 3 and U = 6, y = 3
        // gives 6 - 6 = 0, and y = 6 gives 12 - 6 = 6, divided by 6 is 1.
        const math::Matrix A{{{1 / h, 0, 0, 0}, {0, U / (U - D), 0, 1}, {0, 0, 1 / g, 0}, {0, -U * D / (U - D), 0, 0}}};
        // Brings the ranges to those of the device: y from 0..1 to -1..1, and z from -1..1 to
        // 0..1.
        const math::Matrix Bm{{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0.5f, 0}, {0, -1, 0.5f, 1}}};
        math::Matrix projection2, viewProjection;
        math::MatrixMultiply(A, Bm, &projection2);
        math::MatrixMultiply(V2, projection2, &viewProjection);
        ExpectMatrixNear(map.m_lightView, V2, 1e-4f, "light view");
        ExpectMatrixNear(map.m_lightProjection, projection2, 1e-4f, "light projection");
        ExpectMatrixNear(map.m_lightViewProjection, viewProjection, 1e-4f, "light view-projection");
    }
    math::Matrix texture;
    math::MatrixMultiply(map.m_lightViewProjection, map.m_textureMapping, &texture);
    EXPECT_TRUE(SameMatrix(map.m_shadowTextureMatrix, texture));

    // A projection that cannot be inverted: false, the matrices kept.
    const math::Matrix before = map.m_shadowTextureMatrix, view = map.m_lightView;
    sealengine::CProjection flat;
    flat.m_matrix = math::Matrix{};
    split.SetCameraProjection(flat);
    EXPECT_FALSE(split.Prepare(0, 1, none, 0.0f, 0.965f));
    EXPECT_TRUE(SameMatrix(map.m_shadowTextureMatrix, before));
    EXPECT_TRUE(SameMatrix(map.m_lightView, view));
    // The split goes on answering with the matrix of the last fit that worked.
    EXPECT_TRUE(SameMatrix(split.GetShadowTextureMatrix(), before));

    // Slices that would divide by zero or give values that are not finite
    // (a flat slice has no extent along the light's up; with no back
    // distance the nearest corners lie level with the light's eye): false,
    // the matrices kept.
    struct Degenerate {
        const char* what;
        math::Vector3 light;
        float z0, z1, back;
    };
    // Puts the usable projection back, so that each failure below comes from the values of its own
    // case.
    split.SetCameraProjection(projection);
    for (const Degenerate& c : {Degenerate{"no light direction", {0, 0, 0}, 0.0f, 0.965f, 3.0f},
                                Degenerate{"light along the camera", {0, 0, 1}, 0.0f, 0.965f, 3.0f},
                                Degenerate{"NaN light", {std::nanf(""), -1, 0}, 0.0f, 0.965f, 3.0f},
                                Degenerate{"flat slice", {-1, -2, 0}, 0.5f, 0.5f, 3.0f},
                                Degenerate{"flat slice, back 0", {-1, -2, 0}, 0.5f, 0.5f, 0.0f},
                                Degenerate{"back 0", {-1, -2, 0}, 0.0f, 0.965f, 0.0f}}) {
        // All four inputs are set anew in each round, so no case inherits from the one before. A
        // light along the camera makes B × L zero and leaves no up; a flat slice with back 3 gives
        // U = 0 + 3 = D, and U - D is a divisor.
        split.m_lightDirection[0] = c.light.x;
        split.m_lightDirection[1] = c.light.y;
        split.m_lightDirection[2] = c.light.z;
        split.m_splitValueB = c.back;
        EXPECT_FALSE(split.Prepare(0, 1, none, c.z0, c.z1)) << c.what;
        EXPECT_TRUE(SameMatrix(map.m_shadowTextureMatrix, before)) << c.what;
        EXPECT_TRUE(SameMatrix(map.m_lightView, view)) << c.what;
    }
}

TEST_F(ShadowMapTest, PassOrderCasterShadersAndBounds) {
    auto map = MakeMap(6);
    EXPECT_FALSE(map->End());  // no pass running
    ASSERT_TRUE(map->Begin());
    // The refusal leaves the running pass as it was: the caster calls and the disc below still
    // work in it.
    EXPECT_FALSE(map->Begin());  // nested
    const std::vector<math::Matrix> bones(2, sealengine::IdentityMatrix());
    const std::vector<int> palette{0, 1};
    // With two bones the valid numbers are 0 and 1, so 2 is just past the end.
    const std::vector<int> outside{0, 2};
    const math::Matrix world = math::MatrixTranslation({1, 2, 3});

    m_state->ClearLog();
    ASSERT_TRUE(map->SetCasterTransform(nullptr, world, false, nullptr));
    ASSERT_TRUE(map->SetCasterTransform(&bones, world, true, &palette));
    // Static applied, then ended (null) before the skinned one.
    std::vector<std::string> shaders;
    // The space at the end of the prefix keeps the SetVertexShaderConstantF lines out.
    for (const std::string& line : m_state->log)
        if (line.rfind("SetVertexShader ", 0) == 0)
            shaders.push_back(line);
    ASSERT_EQ(shaders.size(), 3u);
    EXPECT_NE(shaders[0], "SetVertexShader null");
    EXPECT_EQ(shaders[1], "SetVertexShader null");
    EXPECT_NE(shaders[2], "SetVertexShader null");
    EXPECT_EQ(map->m_currentVertexShader, map->m_skinnedVertexShader);
    EXPECT_TRUE(map->m_currentSkinned);
    // c0-c3 the columns of world × light view-projection, then the palette.
    math::Matrix M;
    math::MatrixMultiply(world, map->m_lightViewProjection, &M);
    // Each constant holds one column of M, so the matrix is read transposed: element [r][c] is
    // component r of constant c.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(m_state->vertexConstants[c * 4 + r], M.m[r][c]);
    // The palette begins at c4, and its fourth float is number 4 * 4 + 3 = 19.
    EXPECT_EQ(m_state->vertexConstants[4 * 4 + 3], 1.0f);  // identity bone: rotation w = 1

    m_state->ClearLog();
    // The palette is checked before anything is sent, so a bad bone number leaves no half-written
    // constants.
    EXPECT_FALSE(map->SetCasterTransform(&bones, world, true, &outside));
    EXPECT_EQ(m_state->Count("SetVertexShaderConstantF"), 0u);

    m_state->ClearLog();
    ASSERT_TRUE(map->DrawDisc(world));
    // One call draws the whole disc, with 33 vertices and 32 triangles. It also shows that the
    // refused transform did not end the pass.
    EXPECT_EQ(m_state->Count("DrawIndexedPrimitive 0 0 0 33 0 32"), 1u);
    ASSERT_TRUE(map->End());
    EXPECT_FALSE(map->m_rendering);
    EXPECT_FALSE(map->End());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ShadowMapTest, SplitMapsListAndCopies) {
    CSplitShadowMap split;
    sealengine::CSphereVolumeList spheres;
    spheres.m_list = {{0, 0, 0, 1}};
    // An empty list: nothing to prepare or begin, identity answers.
    EXPECT_FALSE(split.Prepare(0, 0, spheres, 0, 1));
    EXPECT_FALSE(split.BeginMap(0));
    EXPECT_TRUE(SameMatrix(split.GetLightView(), sealengine::IdentityMatrix()));
    EXPECT_TRUE(SameMatrix(split.GetLightViewProjection(), sealengine::IdentityMatrix()));
    EXPECT_TRUE(SameMatrix(split.GetShadowTextureMatrix(), sealengine::IdentityMatrix()));

    split.m_shaderManager = m_manager.get();
    ASSERT_TRUE(split.Create(5, m_engine.get()));
    CShadowMap* first = split.m_maps[0];
    ASSERT_TRUE(split.Create(6, m_engine.get()));  // replaces, never adds
    ASSERT_EQ(split.m_maps.size(), 1u);
    EXPECT_EQ(split.m_sizeShift, 6);
    static_cast<void>(first);
    CShadowMap& map = *split.m_maps[0];

    // Out of range: false, the map untouched.
    split.m_cameraPosition[0] = 7.0f;
    EXPECT_FALSE(split.Prepare(1, 0, spheres, 0, 1));
    EXPECT_FALSE(split.Prepare(-1, 0, spheres, 0, 1));
    EXPECT_FALSE(split.BeginMap(1));
    // The 7 set on the split has not arrived, so the index is checked before the camera and light
    // are copied.
    EXPECT_EQ(map.m_cameraPosition[0], 0.0f);

    // A zero light direction reaches the map unchanged; an unknown mode
    // fails after the copies.
    EXPECT_FALSE(split.Prepare(0, 2, spheres, 0, 1));
    // Unlike a bad index, a bad mode is noticed late: Prepare returns false, yet the map already
    // holds the new camera position.
    EXPECT_EQ(map.m_cameraPosition[0], 7.0f);
    EXPECT_EQ(map.m_lightDirection[0], 0.0f);
    EXPECT_EQ(map.m_lightDirection[1], 0.0f);
    EXPECT_EQ(map.m_lightDirection[2], 0.0f);

    split.m_lightDirection[2] = 4.0f;
    ASSERT_TRUE(split.Prepare(0, 0, spheres, 0, 1));
    // (0, 0, 4) is divided by its length on the way in. The zero vector above has no length to
    // divide by and is passed on as it is, which avoids NaN.
    EXPECT_EQ(map.m_lightDirection[2], 1.0f);
    EXPECT_TRUE(SameMatrix(split.GetLightView(), map.m_lightView));
    EXPECT_TRUE(SameMatrix(split.GetShadowTextureMatrix(), map.m_shadowTextureMatrix));
    // The split only starts the pass; it is ended on the map itself, and before the maps are
    // deleted.
    ASSERT_TRUE(split.BeginMap(0));
    EXPECT_TRUE(map.m_rendering);
    ASSERT_TRUE(map.End());
    split.DeleteMaps();
    EXPECT_TRUE(split.m_maps.empty());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

}  // namespace
