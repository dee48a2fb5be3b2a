/*
 * Checks which shaders the renderer picks for a draw and what it sends to the device, with an
 * engine whose calls go into a recording state. The fixture builds the engine, resource manager
 * and shader manager over a temporary folder, and makes a renderer with known light, camera and
 * matrices at first use. A test changes the draw or render parameters, clears the log, calls
 * BeginShader and compares keys, constant registers and texture stages with values worked out by
 * hand. The later tests question the shader manager about its cache, its archive and the messages
 * it leaves in the shared error queue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/groundwork/tests/error_queue.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "testing/slk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_surface.h"

namespace {

using sealengine::CDrawParam;
using sealengine::CRenderer;
using sealengine::CShaderManager;
using Vec4 = std::vector<float>;

using scenetest::TakeErrors;

// Returns the product by value so that calls can nest. Translations sit in the fourth row of a
// matrix here, so vectors are rows and the transform applied first is the left operand: world,
// then view, then projection.
math::Matrix Multiply(const math::Matrix& a, const math::Matrix& b) {
    math::Matrix out;
    math::MatrixMultiply(a, b, &out);
    return out;
}

// Column c of the matrix: what a register of a transposed upload holds.
Vec4 Column(const math::Matrix& m, int c) {
    // For the world matrix of Draw() column 0 is {0, -1, 0, 3}. Its dot product with (x, y, z, 1)
    // gives the transformed x, 3 - y, so one register yields one output coordinate.
    return {m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]};
}

// Shared setup for renderer and manager tests. The recorder stands behind the engine, so a test
// can read back registers and log lines, and can also change the device's capabilities or make its
// calls fail.
class ShaderDrawTest : public ::testing::Test {
protected:
    // The order follows the dependencies: the engine needs the recorder, the manager needs a
    // created device and the folder's path. A failed ASSERT leaves the later members null, which
    // TearDown has to cope with.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        // Shared with the engine, so that a change to caps or failSetters in a test reaches the
        // device that is already running.
        m_state = std::make_shared<platform::gpu::CRecordingState>();
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_factory = new surfacefactory::CSurfaceFactory;
        m_resources = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, m_factory, nullptr);
        m_manager = std::make_unique<CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        // Drops messages left in the queue, which is global, so that each test sees only the
        // errors it causes itself.
        TakeErrors();
    }
    // The renderer was given plain pointers to the manager and the resource manager, so it goes
    // before them. The engine is destroyed later, with the fixture's members, after the textures
    // it created have been released.
    void TearDown() override {
        m_renderer.reset();
        m_manager.reset();
        m_resources.reset();
        for (ITexture* t : m_textures)
            t->Release();
        // Null when SetUp stopped before the factory was made.
        if (m_factory)
            m_factory->Release();
        TakeErrors();
    }

    // A renderer over the manager, in render mode 2, with a light set.
    CRenderer& Renderer() {
        // Made at the first call and kept for the rest of the test. A test that wants other device
        // capabilities must set them in m_state->caps before it calls this, because Init runs
        // here.
        if (!m_renderer) {
            m_renderer = std::make_unique<CRenderer>();
            // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
            // returns void.
            EXPECT_TRUE(m_renderer->Init(m_engine.get(), m_manager.get(), m_resources.get()));
            m_renderer->m_config.m_renderMode = 2;
            m_renderer->m_config.m_bumpMode = 0;
            m_light = new sealengine::CLightParamList;
            // Parameter k is 0.25 + k / 8, for example P(8) = 1.25 and P(22) = 3. The values all
            // differ, so a mixed-up index shows, and they are exact in binary, so most registers
            // can be compared with EXPECT_EQ.
            for (std::size_t k = 0; k < m_light->Values().size(); ++k)
                m_light->Values()[k] = 0.25f + 0.125f * static_cast<float>(k);
            m_renderer->m_param.SetLightParamList(m_light);
            // Gives up the test's own reference. From here m_light is a plain pointer that stays
            // valid only while the renderer's parameters hold the list.
            sealengine::ReleaseShared(m_light);
            auto& p = m_renderer->m_param;
            p.m_eye[0] = 1.0f;
            p.m_eye[1] = 2.0f;
            p.m_eye[2] = -5.0f;
            p.m_far = 100.0f;
            p.m_near = 0.5f;
            // The translation is the negated eye position, so the view matrix and m_eye describe
            // the same camera.
            p.m_view = math::MatrixTranslation({-1.0f, -2.0f, 5.0f});
            // The 1 in the third row puts view depth into w, as a perspective projection does. The
            // scales 2 and 3 differ so that swapped x and y would be noticed.
            p.m_projection = math::Matrix{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -0.5f, 0}}};
        }
        return *m_renderer;
    }
    // The surface is only needed while the texture is filled and is released at once. The
    // texture's reference stays in m_textures until TearDown, so callers must not release it.
    ITexture* MakeTexture(bool alpha) {
        auto* surface = new testsupport::CTestSurface(4, 4, true, alpha);
        ITexture* texture = m_engine->CreateTexture();
        EXPECT_TRUE(texture->CreateFromSurface(surface, false));
        surface->Release();
        m_textures.push_back(texture);
        return texture;
    }
    // Gives each constant its own value, so that a value in the wrong register or component is
    // caught. The world matrix turns by 90 degrees about z, doubles z and moves by (3, 4, 5). It
    // is not symmetric, so a missing transpose cannot pass.
    CDrawParam Draw() {
        CDrawParam d;
        d.m_world = math::Matrix{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 2, 0}, {3, 4, 5, 1}}};
        d.m_colorA[0] = 0.5f;
        d.m_colorA[1] = 0.75f;
        d.m_colorA[2] = 1.0f;
        d.m_colorAAlpha = 0.625f;
        d.m_colorB[0] = 0.125f;
        d.m_colorB[1] = 0.25f;
        d.m_colorB[2] = 0.375f;
        d.m_colorB[3] = 0.0f;
        d.m_uvScrollU = 0.5f;
        d.m_uvScrollV = -0.25f;
        d.m_textureFactor1 = 2.0f;
        d.m_textureFactor2 = 3.0f;
        d.m_lappingTextureFactor1 = 4.0f;
        d.m_lappingTextureFactor2 = 5.0f;
        return d;
    }
    Vec4 VertexReg(int r) const {
        // A register is four floats, so register 16 is read from floats 64 to 67.
        return Vec4(m_state->vertexConstants.begin() + r * 4, m_state->vertexConstants.begin() + r * 4 + 4);
    }
    Vec4 PixelReg(int r) const {
        return Vec4(m_state->pixelConstants.begin() + r * 4, m_state->pixelConstants.begin() + r * 4 + 4);
    }
    // The constant uploads of the log, in order.
    std::vector<std::string> Uploads() const {
        // The shared ending matches vertex and pixel uploads alike. A line gives the first
        // register and the number of registers: "SetVertexShaderConstantF 16 10" covers c16 to
        // c25.
        std::vector<std::string> uploads;
        for (const std::string& line : m_state->log)
            if (line.find("ShaderConstantF") != std::string::npos)
                uploads.push_back(line);
        return uploads;
    }
    // Checks the registers common to the lit draws: world in c0-c3, world-view in c4-c7,
    // world-view-projection in c8-c11 and the two colours in c16 and c17. The colours are written
    // out as Draw() sets them, so a caller must not have changed them.
    void ExpectTransforms(const CDrawParam& d) {
        const auto& p = Renderer().m_param;
        const math::Matrix wv = Multiply(d.m_world, p.m_view);
        const math::Matrix wvp = Multiply(wv, p.m_projection);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(VertexReg(c), Column(d.m_world, c));
            EXPECT_EQ(VertexReg(4 + c), Column(wv, c));
            EXPECT_EQ(VertexReg(8 + c), Column(wvp, c));
        }
        EXPECT_EQ(VertexReg(16), (Vec4{0.5f, 0.75f, 1.0f, 0.625f}));
        EXPECT_EQ(VertexReg(17), (Vec4{0.125f, 0.25f, 0.375f, 0.0f}));
    }
    // Reads the live list without a range check. After a test has shortened the list to 22 values,
    // 21 is the highest index allowed, and once the list is detached from the renderer this must
    // not be called.
    float P(int k) const { return m_light->Values()[k]; }

    testsupport::TempFolder m_folder;
    graphtest::CTestDXOption m_option;
    std::shared_ptr<platform::gpu::CRecordingState> m_state;
    graphtest::EnginePtr m_engine;
    // Holds the fixture's own reference, given back in TearDown.
    surfacefactory::CSurfaceFactory* m_factory = nullptr;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    std::unique_ptr<CShaderManager> m_manager;
    std::unique_ptr<CRenderer> m_renderer;
    // Not an owner: the list belongs to the renderer's parameters once Renderer() has run, and the
    // pointer is null before that.
    sealengine::CLightParamList* m_light = nullptr;
    std::vector<ITexture*> m_textures;
};

// Goes through every register of a fogged, textured draw, then repeats the draw to see that the
// shaders stay applied, and ends it.
TEST_F(ShaderDrawTest, LitDrawWithFog) {
    CRenderer& r = Renderer();
    r.m_param.m_fogLevel = 1;
    CDrawParam d = Draw();
    d.m_baseTexture = MakeTexture(false);
    // Creating the renderer and the texture has already written to the log, so it is emptied right
    // before the call under test.
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    // Both keys carry the same option bits, 0x2090. The vertex key adds 3 to them and the pixel
    // key adds 7.
    EXPECT_EQ(r.GetShader()->GetVertexKey(), 0x2093u);
    EXPECT_EQ(r.GetShader()->GetPixelKey(), 0x2097u);
    // c0-c11, then c16-c25 in one call; the pixel side's c0-c7 in one.
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"SetVertexShaderConstantF 0 12", "SetVertexShaderConstantF 16 10",
                                                   "SetPixelShaderConstantF 0 8"}));
    ExpectTransforms(d);
    EXPECT_EQ(VertexReg(18), (Vec4{1, 2, -5, 0}));
    EXPECT_EQ(VertexReg(19), (Vec4{P(27), P(28), P(29), 0}));
    EXPECT_EQ(VertexReg(20), (Vec4{P(30), P(31), P(32), 0}));
    // The fourth component is the reciprocal of the parameter: P(23) is 3.125, so the register
    // holds 0.32.
    EXPECT_EQ(VertexReg(21), (Vec4{P(20), P(21), P(22), 1.0f / P(23)}));
    // P(24) to P(26) are a direction of any length and reach the shader normalised. The results
    // are rounded, hence EXPECT_FLOAT_EQ below in place of an exact comparison.
    const float sun = std::sqrt(P(24) * P(24) + P(25) * P(25) + P(26) * P(26));
    const Vec4 c22 = VertexReg(22);
    EXPECT_FLOAT_EQ(c22[0], P(24) / sun);
    EXPECT_FLOAT_EQ(c22[1], P(25) / sun);
    EXPECT_FLOAT_EQ(c22[2], P(26) / sun);
    EXPECT_EQ(c22[3], 0.0f);
    const Vec4 c23 = VertexReg(23);
    // With P(22) = 3 the second component is -6, the third is 10, and the factor (1 - P(22))
    // squared in the last one is 4.
    EXPECT_FLOAT_EQ(c23[0], P(20) * 3 * 3.141592f / 16);
    EXPECT_FLOAT_EQ(c23[1], -2 * P(22));
    EXPECT_FLOAT_EQ(c23[2], P(22) * P(22) + 1);
    EXPECT_FLOAT_EQ(c23[3], P(21) * 0.785398f * (1 - P(22)) * (1 - P(22)));
    // P(20) + P(21) is 2.75 + 2.875 = 5.625. The register takes its reciprocal and its negative,
    // so the shader needs no division.
    EXPECT_EQ(VertexReg(24), (Vec4{1.0f / (P(20) + P(21)), -(P(20) + P(21)), 0, 0}));
    EXPECT_EQ(VertexReg(25), (Vec4{0.5f, -0.25f, 0, 0}));

    // The pixel side gets the light direction normalised and negated. The list says which way the
    // light travels, while c0 points back towards it.
    const float light = std::sqrt(P(8) * P(8) + P(9) * P(9) + P(10) * P(10));
    const Vec4 c0 = PixelReg(0);
    EXPECT_FLOAT_EQ(c0[0], -P(8) / light);
    EXPECT_FLOAT_EQ(c0[1], -P(9) / light);
    EXPECT_FLOAT_EQ(c0[2], -P(10) / light);
    EXPECT_EQ(PixelReg(1), (Vec4{P(11), P(12), P(13), 0}));
    EXPECT_EQ(PixelReg(2), (Vec4{P(14), P(15), P(16), 0}));
    EXPECT_EQ(PixelReg(3), (Vec4{P(17), P(18), P(19), 0}));
    EXPECT_EQ(PixelReg(4), (Vec4{P(0), P(1), P(2), P(3)}));
    // P(3) scales P(4), and P(5) scales both P(6) and P(7). The last component is a plain ratio: 1
    // / 1.125, about 0.889.
    EXPECT_EQ(PixelReg(5), (Vec4{P(4) * P(3), P(6) * P(5), P(7) * P(5), P(6) / P(7)}));
    // The eye position shares its register with m_far in the fourth component.
    EXPECT_EQ(PixelReg(6), (Vec4{1, 2, -5, 100}));
    EXPECT_EQ(PixelReg(7), (Vec4{2, 3, 4, 5}));
    // Stages: the base texture and the specular table; nothing on 1-6.
    EXPECT_EQ(m_state->Count("SetTexture 0 obj"), 1u);
    EXPECT_EQ(m_state->Count("SetTexture 7 obj"), 1u);
    // The shorter text matches the lines of every stage, so a total of two shows that no other
    // stage was touched.
    EXPECT_EQ(m_state->Count("SetTexture"), 2u);

    // The same draw again: neither shader is looked up or applied again.
    m_state->ClearLog();
    // The key has not changed, so the shaders from the first call are still in place.
    ASSERT_TRUE(r.BeginShader(d));
    // The space at the end matters: without it the count would also take in the
    // SetVertexShaderConstantF lines.
    EXPECT_EQ(m_state->Count("SetVertexShader "), 0u);
    EXPECT_EQ(m_state->Count("SetPixelShader "), 0u);
    EXPECT_EQ(m_state->Count("Create"), 0u);
    EXPECT_TRUE(r.EndShader());
    EXPECT_EQ(m_state->Count("SetPixelShader null"), 1u);
    EXPECT_EQ(m_state->Count("SetVertexShader null"), 1u);
    // Ending the draw also makes the shader object forget its current shaders, so the next
    // BeginShader applies them again.
    EXPECT_EQ(r.GetShader()->GetVertexShader(), nullptr);
    EXPECT_TRUE(TakeErrors().empty());
}

// A light list may be shorter than the highest index used, or absent altogether. Missing values
// count as 0, and the divisions and normalisations built on them must give 0 and not infinity or
// NaN, which would fail these comparisons.
TEST_F(ShaderDrawTest, ShortLightParametersReadZero) {
    CRenderer& r = Renderer();
    r.m_param.m_fogLevel = 1;
    m_light->Values().resize(22);  // P0-P21: P22 onwards read 0
    CDrawParam d = Draw();
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(VertexReg(19), (Vec4{0, 0, 0, 0}));
    EXPECT_EQ(VertexReg(21), (Vec4{P(20), P(21), 0, 0}));  // P23 = 0: 1/P23 reads 0
    // The direction taken from P(24) to P(26) has length 0 here and stays zero when normalised.
    EXPECT_EQ(VertexReg(22), (Vec4{0, 0, 0, 0}));
    // P(22) is the first value past the end, so its square plus 1 leaves exactly 1.
    EXPECT_FLOAT_EQ(VertexReg(23)[2], 1.0f);
    // No list at all: every light value is 0.
    r.m_param.SetLightParamList(nullptr);
    // The parameters no longer hold the list, so P() is not used from this call on.
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(PixelReg(1), (Vec4{0, 0, 0, 0}));
    // The last component is P(6) / P(7), which would be 0 / 0 without a guard.
    EXPECT_EQ(PixelReg(5), (Vec4{0, 0, 0, 0}));
    EXPECT_EQ(VertexReg(24), (Vec4{0, 0, 0, 0}));
}

// Each palette slot reaches the vertex shader as two registers, a rotation quaternion and half of
// the translation multiplied by that rotation. The test works both out by hand for three bones.
TEST_F(ShaderDrawTest, SkinnedOverThreeEntries) {
    CRenderer& r = Renderer();
    CDrawParam d = Draw();
    // Sine and cosine of 45 degrees, half of the 90 degree turns below, as a quaternion takes
    // them.
    const float s = std::sqrt(0.5f);
    std::vector<math::Matrix> bones = {
        math::MatrixTranslation({1, 2, 3}),
        math::Matrix{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {4, 0, -2, 1}}},  // 90° about z
        math::Matrix{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 5, 0, 1}}},   // 90° about x
    };
    // Slot 0 takes bone 2, slot 1 bone 0 and slot 2 bone 1. The order differs from that of the
    // bones, so an upload that ignored the palette would fail.
    const std::vector<int> palette = {2, 0, 1};
    d.m_skinned = true;
    // The draw keeps plain pointers to both vectors, so they must outlive the BeginShader calls.
    d.m_boneMatrices = &bones;
    d.m_boneIndexList = &palette;
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(r.GetShader()->GetVertexKey(), 0x4083u);
    // The second upload runs from c16 to c37. The six registers of the three slots are its end,
    // c32 to c37.
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"SetVertexShaderConstantF 0 12", "SetVertexShaderConstantF 16 22",
                                                   "SetPixelShaderConstantF 0 8"}));
    ExpectTransforms(d);
    // Rotation, then half of translation × rotation, per slot.
    const Vec4 expected[3][2] = {
        {{s, 0, 0, s}, {0.5f * (0 * s + 5 * 0 - 0 * 0), 0.5f * (-0 * 0 + 5 * s + 0 * s), 0.5f * (0 * 0 - 5 * s + 0 * s),
                        -0.5f * (0 * s + 5 * 0 + 0 * 0)}},
        {{0, 0, 0, 1}, {0.5f, 1.0f, 1.5f, 0}},
        {{0, 0, s, s}, {0.5f * (4 * s + 0 * s - (-2) * 0), 0.5f * (-4 * s + 0 * s + (-2) * 0),
                        0.5f * (4 * 0 - 0 * 0 + (-2) * s), -0.5f * (4 * 0 + 0 * 0 + (-2) * s)}},
    };
    // Slot 1 is a pure translation by (1, 2, 3): the rotation is (0, 0, 0, 1) and the second half
    // is (0.5, 1, 1.5, 0). Slot 0 turns about x and moves by 5 in y, which gives (0, 2.5 s, -2.5
    // s, 0).
    for (int slot = 0; slot < 3; ++slot)
        for (int half = 0; half < 2; ++half) {
            // Slot 2 is read from c36 and c37.
            const Vec4 got = VertexReg(32 + 2 * slot + half);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], expected[slot][half][i], 1e-6f) << slot << " " << half << " " << i;
        }

    // A palette entry past the bone matrices fails the draw with nothing
    // uploaded.
    const std::vector<int> bad = {0, 3};
    // There are three bones, so 3 is the first index out of range. Slot 0 is valid, so the whole
    // palette has to be checked before the first register is sent.
    d.m_boneIndexList = &bad;
    d.m_colorA[0] = 0.0f;  // would change c16 if anything were uploaded
    m_state->ClearLog();
    EXPECT_FALSE(r.BeginShader(d));
    EXPECT_TRUE(Uploads().empty());
    const std::vector<int> negative = {-1};
    // A negative index is refused in the same way as one that is too large.
    d.m_boneIndexList = &negative;
    EXPECT_FALSE(r.BeginShader(d));
    EXPECT_TRUE(Uploads().empty());
}

// Draws with one optional feature after another and checks the key, the extra registers and the
// split of the uploads. Each part switches its feature off or starts from a new Draw() before the
// next.
TEST_F(ShaderDrawTest, ShadowEdgeGrayscaleAndBump) {
    CRenderer& r = Renderer();
    r.m_param.m_shadowsOn = true;
    r.m_param.m_shadowValue = 0.75f;
    r.m_param.m_shadows[0].m_shadowTexture = math::Matrix{{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};
    CDrawParam d = Draw();
    d.m_receivesShadow = true;
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(r.GetShader()->GetPixelKey(), 0x100087u);
    // The shadow matrix fills c12 to c15, so the first vertex upload grows to 16 registers. On the
    // pixel side c8 is not used, and c9 therefore goes out in a call of its own.
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"SetVertexShaderConstantF 0 16", "SetVertexShaderConstantF 16 2",
                                                   "SetPixelShaderConstantF 0 8", "SetPixelShaderConstantF 9 1"}));
    // The shadow matrix starts from world space, so only the world matrix goes in front of it, not
    // the view.
    const math::Matrix shadow = Multiply(d.m_world, r.m_param.m_shadows[0].m_shadowTexture);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(VertexReg(12 + c), Column(shadow, c));
    EXPECT_EQ(PixelReg(9), (Vec4{0.75f, 0, 0, 0}));
    // Shadow without a record fails.
    r.m_param.m_shadows.clear();
    // The shadow option is still on for this draw, but the list that should supply its matrix is
    // empty.
    EXPECT_FALSE(r.BeginShader(d));
    r.m_param.m_shadowsOn = false;

    // The edge pass: c30 and the edge colour; no lighting, no texture.
    r.m_param.m_edge = true;
    r.m_param.m_edgeValue1 = 0.03f;
    r.m_param.m_edgeValue2 = 0.5f;
    r.m_param.m_edgeColour[0] = 0.1f;
    r.m_param.m_edgeColour[1] = 0.2f;
    r.m_param.m_edgeColour[2] = 0.3f;
    r.m_param.m_edgeColour[3] = 0.9f;
    d = Draw();
    d.m_edge = true;
    d.m_baseTexture = MakeTexture(false);
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    // Compared with 0x2093 of the textured draw, the bits 0x80 and 0x10 are gone, although the
    // draw does carry a base texture.
    EXPECT_EQ(r.GetShader()->GetVertexKey(), 0x800003u);
    // The upload spans c16 to c30 in one call, since the edge constants sit in the last register.
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"SetVertexShaderConstantF 0 12", "SetVertexShaderConstantF 16 15",
                                                   "SetPixelShaderConstantF 0 8", "SetPixelShaderConstantF 12 1"}));
    // m_far goes between the two edge values, so 100 comes from the camera setup in Renderer().
    EXPECT_EQ(VertexReg(30), (Vec4{0.03f, 100.0f, 0.5f, 0}));
    // Only three components of the edge colour are passed on. The 0.9 set above does not arrive,
    // and the fourth component is 0.
    EXPECT_EQ(PixelReg(12), (Vec4{0.1f, 0.2f, 0.3f, 0}));
    r.m_param.m_edge = false;

    // Grayscale with plain bump.
    r.m_config.m_bumpMode = 1;
    d = Draw();
    d.m_baseTexture = MakeTexture(false);
    d.m_normalMap = MakeTexture(true);
    d.m_bumpMapping = true;
    d.m_bumpScale1 = 0.125f;
    d.m_bumpScale2 = 0.0625f;
    d.m_grayscale = 0.5f;
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(r.GetShader()->GetPixelKey(), 0x22009Fu);  // bump: 3.0, as the device has it
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"SetVertexShaderConstantF 0 12", "SetVertexShaderConstantF 16 10",
                                                   "SetPixelShaderConstantF 0 8", "SetPixelShaderConstantF 8 1"}));
    // Grayscale shares c8 with the two bump scales.
    EXPECT_EQ(PixelReg(8), (Vec4{0.125f, 0.0625f, 0.5f, 0}));
    EXPECT_EQ(m_state->Count("SetTexture 0 obj"), 1u);
    EXPECT_EQ(m_state->Count("SetTexture 2 obj"), 1u);
}

// Specular and the soft fog edge each add one pixel register, and the soft edge needs a depth
// texture besides.
TEST_F(ShaderDrawTest, SpecularAndSoftFogEdgeOnShaderModel3) {
    CRenderer& r = Renderer();
    r.m_param.m_specularLevel = 1;
    CDrawParam d = Draw();
    d.m_specularPower = 16.0f;
    d.m_specularColor[0] = 0.5f;
    d.m_specularColor[1] = 0.25f;
    d.m_specularColor[2] = 1.0f;
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(r.GetShader()->GetPixelKey(), 0x40008Fu);
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"SetVertexShaderConstantF 0 12", "SetVertexShaderConstantF 16 2",
                                                   "SetPixelShaderConstantF 0 8", "SetPixelShaderConstantF 10 1"}));
    // The fourth component is the specular power divided by the table's exponent scale of 32: 16 /
    // 32 = 0.5.
    EXPECT_EQ(PixelReg(10), (Vec4{0.5f, 0.25f, 1.0f, 0.5f}));
    EXPECT_EQ(m_state->Count("SetTexture 7 obj"), 1u);
    r.m_param.m_specularLevel = 0;

    // Soft fog edge: the screen mapping from the depth texture's size, the
    // distance and its inverse, the depth texture on stage 6 with point
    // filtering and clamping.
    r.m_param.m_softFogEdgeLevel = 1;
    r.m_param.m_softFogEdgeDistance = 4.0f;
    d = Draw();
    d.m_softFogEdge = true;
    m_state->ClearLog();
    EXPECT_FALSE(r.BeginShader(d));  // no screen depth texture
    // EndShader succeeds even though the draw before it did not begin.
    EXPECT_TRUE(r.EndShader());
    IRenderTexture* depth = m_engine->CreateRenderTexture();
    ASSERT_TRUE(depth->Create(64, 32, 1, 1, 0, false));
    r.m_param.m_screenDepth = depth;
    // The size is handed over apart from the texture, and the screen mapping below is computed
    // from it.
    r.m_param.m_screenDepthWidth = 64;
    r.m_param.m_screenDepthHeight = 32;
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(r.GetShader()->GetVertexKey(), 0x1008Bu);
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"SetVertexShaderConstantF 0 12", "SetVertexShaderConstantF 16 14",
                                                   "SetPixelShaderConstantF 0 8", "SetPixelShaderConstantF 11 1"}));
    // Maps -1 to 1 onto 0 to 1 with y turned over, then shifts by half a texel: 0.5 + 0.5 / 64 =
    // 0.5078125 across and 0.5 + 0.5 / 32 = 0.515625 down.
    const math::Matrix screen{{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f + 0.5f / 64, 0.5f + 0.5f / 32, 0, 1}}};
    const math::Matrix wvp = Multiply(Multiply(d.m_world, r.m_param.m_view), r.m_param.m_projection);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(VertexReg(26 + c), Column(Multiply(wvp, screen), c));
    // Distance 4 and its inverse, 0.25.
    EXPECT_EQ(PixelReg(11), (Vec4{4.0f, 0.25f, 0, 0}));
    EXPECT_EQ(m_state->Count("SetTexture 6 obj"), 1u);
    // Clamped (the filter is point sampling, as the stage starts).
    EXPECT_EQ(m_state->Count("SetSamplerState 6 0 1"), 1u);
    EXPECT_EQ(m_state->Count("SetSamplerState 6 1 1"), 1u);
    // The parameters hold a plain pointer, which is cleared before the texture is released.
    r.m_param.m_screenDepth = nullptr;
    depth->Release();
}

// The "no 3.0" paths: a device of shader model 2.0 drops specular and the
// soft fog edge and keeps bump on 2.0.
TEST_F(ShaderDrawTest, ShaderModel2DeviceDropsSpecularAndSoftEdge) {
    // Must come before the first Renderer() call, so that Init already meets the weaker device.
    m_state->caps.vertexShaderModel = 20;
    m_state->caps.pixelShaderModel = 20;
    CRenderer& r = Renderer();
    r.m_param.m_specularLevel = 1;
    r.m_param.m_softFogEdgeLevel = 1;
    r.m_param.m_softFogEdgeDistance = 4.0f;
    CDrawParam d = Draw();
    d.m_specularPower = 16.0f;
    d.m_softFogEdge = true;
    m_state->ClearLog();
    // No screen depth texture is set. With the soft edge in force the draw would fail, so its
    // success already shows that the option was dropped.
    ASSERT_TRUE(r.BeginShader(d));
    EXPECT_EQ(r.GetShader()->GetPixelKey(), 0x87u);
    // Two vertex ranges and c0 to c7 of the pixel side. A c10 or c11 upload would make a fourth.
    EXPECT_EQ(Uploads().size(), 3u);
    EXPECT_EQ(m_state->Count("SetTexture 6"), 0u);
}

// Base, light map, normal map and the two lapping textures on stages 0-4
// when the draw has them, the specular table on 7; a stage that cannot be
// set fails the draw.
TEST_F(ShaderDrawTest, TextureStages) {
    CRenderer& r = Renderer();
    // Without the level the draw's light map alone would not be enough to ask for stage 1.
    r.m_param.m_lightMapLevel = 1;
    CDrawParam d = Draw();
    d.m_baseTexture = MakeTexture(false);
    d.m_lightMapTexture = MakeTexture(false);
    d.m_normalMap = MakeTexture(true);
    d.m_lappingTexture1 = MakeTexture(false);
    d.m_lappingTexture2 = MakeTexture(false);
    m_state->ClearLog();
    ASSERT_TRUE(r.BeginShader(d));
    for (int stage : {0, 1, 2, 3, 4, 7})
        EXPECT_EQ(m_state->Count("SetTexture " + std::to_string(stage) + " obj"), 1u) << stage;
    EXPECT_EQ(m_state->Count("SetTexture"), 6u);
    EXPECT_TRUE(r.EndShader());
    // Kept out of m_textures because the test releases it itself further down.
    ITexture* empty = m_engine->CreateTexture();  // never created: cannot be set
    d.m_lappingTexture2 = empty;
    EXPECT_FALSE(r.BeginShader(d));
    empty->Release();
}

// A shader the device refuses to take is reported with its key.
TEST_F(ShaderDrawTest, AShaderThatCannotStartIsReported) {
    // The shaders can be created here, and only setting them on the device fails.
    CRenderer& r = Renderer();
    m_state->failSetters = true;
    EXPECT_FALSE(r.BeginShader(Draw()));
    m_state->failSetters = false;
    // The vertex shader is started first, so the message names its key, 0x83, and not the pixel
    // key 0x87.
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{common::SJ("シェーダ【 ") + "0x00000083" +
                                                     common::SJ(" 】\nの開始に失敗しました")});
    // The failed shader must not be remembered as current, or the next draw with the same key
    // would skip applying it.
    EXPECT_EQ(r.GetShader()->GetVertexShader(), nullptr);
    // The next draw applies it again.
    m_state->ClearLog();
    EXPECT_TRUE(r.BeginShader(Draw()));
    EXPECT_EQ(m_state->Count("SetVertexShader obj"), 1u);
}

// A render mode that cannot be drawn is refused before the manager is asked for a shader, and a
// renderer that was never initialised behaves likewise.
TEST_F(ShaderDrawTest, RenderModeOneFailsBeforeAnySelection) {
    CRenderer& r = Renderer();
    r.m_config.m_renderMode = 1;
    m_state->ClearLog();
    EXPECT_FALSE(r.BeginShader(Draw()));
    EXPECT_EQ(m_state->Count("Create"), 0u);
    EXPECT_EQ(m_state->Count("SetVertexShader"), 0u);
    EXPECT_EQ(r.GetShader()->GetVertexShader(), nullptr);
    // Without a shader nothing begins and nothing needs ending.
    CRenderer bare;
    EXPECT_FALSE(bare.BeginShader(Draw()));
    EXPECT_TRUE(bare.EndShader());
}

TEST_F(ShaderDrawTest, InitMakesTheShaderAndItsSpecularTable) {
    CRenderer renderer;
    // The capabilities are set before Init, which copies them into the renderer.
    m_state->caps.anisotropicFilter = true;
    m_state->caps.maxAnisotropy = 8;
    ASSERT_TRUE(renderer.Init(m_engine.get(), m_manager.get(), m_resources.get()));
    ASSERT_NE(renderer.GetShader(), nullptr);
    EXPECT_NE(renderer.GetShader()->m_specularTable.m_texture, nullptr);
    EXPECT_EQ(renderer.GetShader()->m_specularExponentScale, 32.0f);
    EXPECT_TRUE(renderer.m_anisotropicSupported);
    EXPECT_EQ(renderer.m_maxAnisotropy, 8);
    // Without a surface factory the table, and so Init, fails.
    sealengine::CResourceManager noFactory(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(renderer.Init(m_engine.get(), m_manager.get(), &noFactory));
    EXPECT_FALSE(renderer.Init(nullptr, m_manager.get(), m_resources.get()));
    // A failed Init leaves no shader behind, not even the one made by the successful call before
    // it.
    EXPECT_EQ(renderer.GetShader(), nullptr);
}

// ---- the manager -----------------------------------------------------------

TEST_F(ShaderDrawTest, ArchiveMissingFolderOrDamaged) {
    // A missing archive is normal and Load succeeds. Only a file that is there but cannot be read
    // as an archive makes it fail.
    CShaderManager manager(m_engine.get(), true, m_folder.SystemFolder());
    EXPECT_TRUE(manager.Load());  // no "Data\Shader.slk"
    // Writing a file below it turns Shader.slk into a folder. It has to be removed again before a
    // file of that name can be written.
    ASSERT_TRUE(m_folder.Write("Data/Shader.slk/inside", "x"));
    EXPECT_TRUE(manager.Load());  // a folder counts as absent
    std::filesystem::remove_all(m_folder.Host("Data/Shader.slk"));
    ASSERT_TRUE(m_folder.Write("Data/Shader.slk", "not an archive at all"));
    EXPECT_FALSE(manager.Load());
}

// With "Data\Shader.slk" every key is the archive's: its bytes go to the
// device as they stand, our sources are never asked, and each failure is the
// one its request meets.
TEST_F(ShaderDrawTest, AnArchiveServesEveryKeyFromItsEntries) {
    int sourceLookups = 0;
    // The lookup function counts its calls, which shows whether a key was ever looked up among the
    // built-in sources.
    CShaderManager manager(m_engine.get(), false, m_folder.SystemFolder(),
                           [&sourceLookups](std::uint32_t key) {
                               ++sourceLookups;
                               return sealengine::FindShaderSource(key);
                           });
    testsupport::CSLKWriter writer;
    // Entries are named by shader key. Their sizes all differ, and the recorder logs the size at
    // creation, so each entry can be told apart in the log.
    writer.AddStored(0x93, {'v', 's', 0, 1, 2});
    writer.AddZlib(0x97, {'p', 's', 1, 2, 3, 4, 5, 6});
    writer.AddStored(0x83, {});  // a stored size of 0 cannot be read: missing
    // Byte code the device refuses: a pixel shader of model 2.0 with an
    // unknown instruction, and a vertex shader without its end.
    writer.AddStored(0x87, {0x00, 0x02, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00});
    writer.AddStored(0x8B, {0x00, 0x02, 0xFE, 0xFF});  // a vertex key: silent
    std::filesystem::create_directories(m_folder.Host("Data"));
    ASSERT_TRUE(writer.Save(m_folder.Host("Data/Shader.slk")));
    ASSERT_TRUE(manager.Load());
    const std::string missing = common::SJ("頂点シェーダ【 ") + "0x0000008f" + common::SJ(" 】の作成に失敗しました");
    const std::string emptyEntry =
        common::SJ("ピクセルシェーダ【 ") + "0x00000083" + common::SJ(" 】の作成に失敗しました");
    const std::string refused = common::SJ("ピクセルシェーダの作成に失敗しました");
    m_state->ClearLog();
    // The second round must give the same results and messages as the first, while the counts
    // after the loop show that nothing was read or created twice.
    for (int request = 0; request < 2; ++request) {
        IVertexShader* vertex = manager.GetVertexShader(0x93);
        IPixelShader* pixel = manager.GetPixelShader(0x97);
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(pixel, nullptr);
        vertex->Release();
        pixel->Release();
        EXPECT_EQ(manager.GetVertexShader(0x8F), nullptr);
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{missing});
        EXPECT_EQ(manager.GetPixelShader(0x83), nullptr);
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{emptyEntry});
        EXPECT_EQ(manager.GetVertexShader(0x8B), nullptr);
        // A vertex shader refused by the device returns null without a message, whereas the
        // refused pixel shader below leaves one that has no key in it.
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
        EXPECT_EQ(manager.GetPixelShader(0x87), nullptr);
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{refused});
    }
    // Each entry was read and handed to the device once, bytes as stored
    // (the zlib entry inflated).
    EXPECT_EQ(m_state->Count("CreateVertexShader 5"), 1u);
    EXPECT_EQ(m_state->Count("CreatePixelShader 8"), 1u);
    // The two refused entries, of 12 and 4 bytes, also appear once. A failure is remembered just
    // like a success.
    EXPECT_EQ(m_state->Count("CreatePixelShader 12"), 1u);
    EXPECT_EQ(m_state->Count("CreateVertexShader 4"), 1u);
    EXPECT_EQ(sourceLookups, 0);
    // An archive without entries still serves every key: each is missing.
    testsupport::CSLKWriter none;
    ASSERT_TRUE(none.Save(m_folder.Host("Data/Shader.slk")));
    // Loading again replaces the archive and drops the cached shaders: 0x97 was served before and
    // is now missing.
    ASSERT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetPixelShader(0x97), nullptr);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{
                                common::SJ("ピクセルシェーダ【 ") + "0x00000097" + common::SJ(" 】の作成に失敗しました")});
    EXPECT_EQ(sourceLookups, 0);
    // Without the archive, our programs serve the keys again.
    std::filesystem::remove(m_folder.Host("Data/Shader.slk"));
    ASSERT_TRUE(manager.Load());
    IPixelShader* ours = manager.GetPixelShader(0x97);
    ASSERT_NE(ours, nullptr);
    ours->Release();
    // The count was 0 up to here, so this single lookup belongs to the request just made.
    EXPECT_EQ(sourceLookups, 1);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ShaderDrawTest, AKeyIsCompiledOnceAndShared) {
    m_state->ClearLog();
    IVertexShader* a = m_manager->GetVertexShader(0x93);
    IVertexShader* b = m_manager->GetVertexShader(0x93);
    IPixelShader* p = m_manager->GetPixelShader(0x97);
    ASSERT_NE(a, nullptr);
    // Both requests return the same object, each with a reference the caller has to release.
    EXPECT_EQ(a, b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m_state->Count("CreateVertexShader"), 1u);
    EXPECT_EQ(m_state->Count("CreatePixelShader"), 1u);
    // One reference for each request besides the cache's.
    const int count = a->Release();
    EXPECT_EQ(b->Release(), count - 1);
    p->Release();
    // Clear drops the cache's references, and the next request has to create the shader anew.
    m_manager->Clear();
    m_state->ClearLog();
    IVertexShader* again = m_manager->GetVertexShader(0x93);
    EXPECT_EQ(m_state->Count("CreateVertexShader"), 1u);
    again->Release();
    EXPECT_TRUE(TakeErrors().empty());
}

// Asking for a key that has no program returns null, creates nothing on the device and queues a
// message, at the first request and at a repeated one.
TEST_F(ShaderDrawTest, KeysWithoutAProgramReportTheMissingEntry) {
    const char* vertexHead = "頂点シェーダ【 ";
    const char* pixelHead = "ピクセルシェーダ【 ";
    const char* tail = " 】の作成に失敗しました";
    struct Case {
        std::uint32_t key;
        bool pixel;
        const char* hex;
    };
    // Filter keys without a program of ours (brightness, 3 × 3 percentage
    // closer), kind 2 keys other than the shadow casters', a vertex key of
    // kind 1, and kind 0.
    for (const Case& c : {Case{0x15, true, "0x00000015"}, Case{0x25, true, "0x00000025"},
                          Case{0x4006, true, "0x00004006"}, Case{0xA, false, "0x0000000a"},
                          Case{0x91, false, "0x00000091"}, Case{0x0, false, "0x00000000"}}) {
        for (int request = 0; request < 2; ++request) {
            m_state->ClearLog();
            // The two getters return unrelated pointer types, so both sides are cast to void* to
            // give the conditional one type.
            void* shader = c.pixel ? static_cast<void*>(m_manager->GetPixelShader(c.key))
                                   : static_cast<void*>(m_manager->GetVertexShader(c.key));
            EXPECT_EQ(shader, nullptr);
            EXPECT_EQ(m_state->Count("Create"), 0u);
            EXPECT_EQ(TakeErrors(), std::vector<std::string>{common::SJ(c.pixel ? pixelHead : vertexHead) + c.hex +
                                                             common::SJ(tail)});
        }
    }
}

TEST_F(ShaderDrawTest, ABrokenSourceIsReportedAtEachRequestAndCompiledOnce) {
    // Static, so that the lambda can name it without a capture and the returned pointer stays
    // valid.
    static const sealengine::ShaderSource broken{"broken_ps.glsl", "vec4 PixelMain() { BROKEN }\n"};
    CShaderManager manager(m_engine.get(), false, m_folder.SystemFolder(),
                           [](std::uint32_t key) -> const sealengine::ShaderSource* {
                               // Only pixel keys have bit 4: 0x87 gets the broken source, while
                               // the vertex key 0x83 gets the real one.
                               return (key & 4) != 0 ? &broken : sealengine::FindShaderSource(key);
                           });
    m_state->refusedShaderText = "BROKEN";
    // Declared after the manager it points to, so it is destroyed first.
    CRenderer renderer;
    ASSERT_TRUE(renderer.Init(m_engine.get(), &manager, m_resources.get()));
    renderer.m_config.m_renderMode = 2;
    const std::string expected = common::SJ("ピクセルシェーダファイル【 ") + "broken_ps.glsl 0x00000087" +
                                 common::SJ(" 】\nのコンパイルに失敗しました\n") + m_state->refusedShaderLog;
    m_state->ClearLog();
    for (int draw = 0; draw < 3; ++draw) {
        EXPECT_FALSE(renderer.BeginShader(Draw()));
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{expected}) << draw;
    }
    // Three draws, one compilation: the failure is cached, but its message is queued again for
    // every draw.
    EXPECT_EQ(m_state->Count("CreatePixelShader"), 1u);
    EXPECT_EQ(m_state->Count("CreateVertexShader"), 1u);
    EXPECT_EQ(m_state->Count("SetPixelShader"), 0u);
}

}  // namespace
