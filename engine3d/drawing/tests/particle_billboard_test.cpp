/*
 * Checks the particle billboards and the drawer that sorts, batches and draws them, on an engine
 * whose device calls go into a text log. Update picks a billboard's frame, builds its six vertices
 * and registers it in a draw list; the drawer then sorts that list, prepares and fills one vertex
 * buffer and draws it in runs. ReplayLog turns the log back into the device state at each draw,
 * which the assertions compare. The buffer must be prepared and filled before Draw shows anything,
 * and the tests create the device textures before it too.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine3d/drawing/drawables/particle_billboard.h"
#include "engine3d/drawing/drawables/particle_billboard_drawer.h"
#include "engine3d/scene/tests/particle_fixture.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "graphics/graph_engine.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"
#include "platform/gpu/gpu_device.h"

namespace particletest {
namespace {

using platform::gpu::RenderState;
using platform::gpu::SamplerState;
using sealengine::CParticleBillboard;
using sealengine::CParticleBillboardDrawer;
using sealengine::ParticleVertex;

// The device state at each draw, replayed from the whole call log.
struct DrawState {
    std::map<int, std::uint32_t> render;
    std::map<int, std::uint32_t> sampler0;
    std::string texture0;
    int first = -1;
    int count = -1;
};

// draws holds a copy of the state for each DrawPrimitive; last is the state at the end of the log,
// so comparing the two shows what a draw put back afterwards.
struct Replay {
    std::vector<DrawState> draws;
    DrawState last;
};

Replay ReplayLog(const std::vector<std::string>& log) {
    Replay replay;
    // A reference, so state carries over from line to line as it does on a device, and what
    // follows the final draw still ends up in last.
    DrawState& now = replay.last;
    for (const std::string& line : log) {
        std::istringstream in(line);
        std::string call;
        in >> call;
        if (call == "SetRenderState") {
            int state = 0;
            std::uint32_t value = 0;
            in >> state >> value;
            now.render[state] = value;
        } else if (call == "SetSamplerState") {
            int stage = 0, state = 0;
            std::uint32_t value = 0;
            in >> stage >> state >> value;
            if (stage == 0)
                now.sampler0[state] = value;
        } else if (call == "SetTexture") {
            int stage = 0;
            std::string name;
            in >> stage >> name;
            if (stage == 0)
                now.texture0 = name;
        } else if (call == "DrawPrimitive") {
            int type = 0;
            in >> type >> now.first >> now.count;
            // push_back copies the running state, so later lines cannot alter the snapshot. With
            // the lines "SetRenderState 7 1", "DrawPrimitive 4 0 2" and "SetRenderState 7 0", the
            // draw keeps 1 for state 7 and last ends with 0.
            replay.draws.push_back(now);
        }
    }
    return replay;
}

// 0xDEAD stands for never set. Returning 0 instead would let a missing call pass for a state
// expected to be 0, such as depth writing or lighting.
std::uint32_t Rs(const DrawState& s, RenderState state) {
    const auto found = s.render.find(static_cast<int>(state));
    return found == s.render.end() ? 0xDEADu : found->second;
}

std::uint32_t Ss(const DrawState& s, SamplerState state) {
    const auto found = s.sampler0.find(static_cast<int>(state));
    return found == s.sampler0.end() ? 0xDEADu : found->second;
}

template <class E>
std::uint32_t U(E value) {
    return static_cast<std::uint32_t>(value);
}

// Row-vector elementary rotations, written out here.
math::Matrix Rot(int axis, float degrees) {
    // Axis 0 is x, 1 is y and any other value is z. Vectors multiply from the left, so row 0 is
    // where the x axis goes: Rot(2, 90) sends (1, 0, 0) to (0, 1, 0), and Rot(1, 90) sends it to
    // (0, 0, -1).
    const float r = degrees * 3.1415927f / 180.0f, c = std::cos(r), s = std::sin(r);
    if (axis == 0)
        return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    if (axis == 1)
        return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
    return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Takes v as a point with w = 1: row 3 of the matrix is added as a translation, and no division by
// w follows.
std::array<float, 3> Times(const std::array<float, 3>& v, const math::Matrix& m) {
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c)
        out[static_cast<std::size_t>(c)] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + m.m[3][c];
    return out;
}

// SetUp brings the parts up in the order they depend on one another: engine and device, shader
// manager, renderer. googletest runs TearDown even after a fatal failure in SetUp, so TearDown
// must cope with pointers that were never filled, which reset on an empty unique_ptr does.
class ParticleBillboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_world.Ok());
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_world.m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        m_renderer = std::make_unique<sealengine::CRenderer>();
        ASSERT_TRUE(m_renderer->Init(m_engine.get(), m_manager.get(), m_world.m_resources.get()));
        m_renderer->m_config.m_renderMode = 2;
        TakeErrors();
    }
    void TearDown() override {
        // The renderer was given raw pointers to the manager and the engine, so it goes before the
        // manager, and both go while the engine, a member, still exists.
        m_billboards.clear();
        m_renderer.reset();
        m_manager.reset();
        TakeErrors();
    }
    // A billboard holding the given textures (file names in the archive).
    CParticleBillboard* Billboard(const std::vector<std::string>& files, int blendType = 0) {
        // The billboards are held by unique_ptr, so the raw pointers handed out stay valid when
        // the vector grows; they last until TearDown.
        m_billboards.push_back(std::make_unique<CParticleBillboard>());
        CParticleBillboard* b = m_billboards.back().get();
        b->SetTextureManager(&m_world.m_textures);
        for (const std::string& file : files)
            EXPECT_TRUE(b->AddTexture(file)) << file;
        b->m_textureAnimeFrames = 1.0f;
        b->m_blendType = blendType;
        return b;
    }
    // Shown at age 0, facing, half size 0.5, white and opaque.
    void Show(CParticleBillboard* b, std::vector<CParticleBillboard*>& list, float depth = 0.0f,
              math::Color add = {0, 0, 0, 0}, float age = 0.0f) {
        // The last argument is the list the billboard adds itself to. Passing a drawer's GetList()
        // therefore queues it for that drawer, and the order of the Show calls is the order of
        // registration.
        b->Update(age, {0, 0, 0}, Rot(0, 0), true, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0.5f, 0.5f, 0, 0, 0, 0, 0,
                  {1, 1, 1, 1}, add, 1.0f, true, depth, list);
    }
    // Sets every state the drawer sets to the other value, so each of its
    // settings shows in the log.
    void Disturb() {
        m_engine->SetDepthTest(false);
        m_engine->SetDepthWrite(true);
        m_engine->SetLighting(true);
        m_engine->SetCullMode(1);
        m_engine->SetSamplerFilter(0, 0, false);
        m_engine->SetTextureClamp(0, false);
        m_engine->SetBlendType(5);
    }

    platform::dialog::CBoxRecorder m_recorder;
    ParticleWorld m_world;
    std::shared_ptr<platform::gpu::CRecordingState> m_state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::unique_ptr<sealengine::CRenderer> m_renderer;
    std::vector<std::unique_ptr<CParticleBillboard>> m_billboards;
};

TEST_F(ParticleBillboardTest, FramesFollowTheAgeAndBadFrameTimesShowNothing) {
    CParticleBillboard* b = Billboard({"Fx\\A\\spark.png", "Fx\\A\\glow.bmp", "Fx\\C\\plumless.png"});
    // Three textures at two time units each: the frame is the age divided by 2, rounded down, and
    // wraps after three. Age 5 gives 2, and age 6 gives 3, which wraps to 0.
    b->m_textureAnimeFrames = 2.0f;
    const int expected[] = {0, 0, 1, 1, 2, 2, 0};
    for (int age = 0; age < 7; ++age)
        EXPECT_EQ(b->FrameForTime(static_cast<float>(age)), expected[age]) << age;
    EXPECT_EQ(b->FrameForTime(-5.0f), 0);
    // A frame time of 0 or less, or one that makes the index overflow, is no
    // frame; such a billboard does not register.
    for (float frames : {0.0f, -1.0f, 1e-30f, std::nanf("")}) {
        b->m_textureAnimeFrames = frames;
        // For 1e-30 the index would be 1000 / 1e-30 = 1e33, far beyond an int. NaN compares false
        // with everything, so a plain test for 0 or less would let it through.
        EXPECT_EQ(b->FrameForTime(1000.0f), -1) << frames;
        std::vector<CParticleBillboard*> list;
        Show(b, list, 0, {0, 0, 0, 0}, 1000.0f);
        EXPECT_TRUE(list.empty()) << frames;
        EXPECT_EQ(b->GetFrameIndex(), -1);
    }
    // No texture: no frame either.
    EXPECT_EQ(Billboard({})->FrameForTime(0.0f), -1);
}

TEST_F(ParticleBillboardTest, OffsetsAndColours) {
    CParticleBillboard* alpha = Billboard({"Fx\\A\\spark.png"});
    CParticleBillboard* plain = Billboard({"Fx\\A\\glow.bmp"});
    std::vector<CParticleBillboard*> list;
    auto corners = [&](CParticleBillboard* b, float ox, float oy) {
        // Position (1, 2, 3), half width 2, half height 1, no turn. Vertices 0, 1 and 2 are top
        // left, top right and bottom left, so these four coordinates describe the whole quad.
        // Centred, x runs from 1 - 2 to 1 + 2.
        b->Update(0, {1, 2, 3}, Rot(0, 0), true, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 2.0f, 1.0f, ox, oy, 0, 0, 0,
                  {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0f, true, 0, list);
        const ParticleVertex* v = b->GetVertices();
        // Left, right, top, bottom.
        return std::array<float, 4>{v[0].x, v[1].x, v[0].y, v[2].y};
    };
    EXPECT_EQ(corners(alpha, 0, 0), (std::array<float, 4>{-1, 3, 3, 1}));
    // Offset X 1: the particle sits on the right edge (x from -2w to 0).
    EXPECT_EQ(corners(alpha, 1, 0), (std::array<float, 4>{-3, 1, 3, 1}));
    EXPECT_EQ(corners(alpha, 0, -1), (std::array<float, 4>{-1, 3, 4, 2}));

    struct Case {
        CParticleBillboard* b;
        float alpha;
        math::Color colour;
        std::uint32_t expected;
    };
    // Fractions are cut, not rounded: 0.5 * 255 = 127.5 becomes 0x7F. The plain texture scales the
    // colour by alpha as well, yet red 1 at half alpha is 0x7E in the first row and 0x7F in the
    // white one, so the two rows hold separate results. The colour's fourth component does not set
    // the opacity: rows where it is 0 still expect 0xFF. A NaN alpha counts as 0.
    const Case cases[] = {
        {plain, 0.5f, {1, 0.5f, 0, 1}, 0x7F7E3F00u},    // premultiplied
        {alpha, 0.5f, {1, 0.5f, 0, 1}, 0x7FFF7F00u},    // alpha in the top byte
        {plain, 0.5f, {1, 1, 1, 1}, 0x7F7F7F7Fu},       // white: A in every byte
        {plain, 1.0f, {1, 0.5f, 0, 1}, 0xFFFF7F00u},    // opaque: the colour
        {alpha, 2.0f, {0, 0, 1, 0}, 0xFF0000FFu},       // alpha clamped to 255
        {plain, -1.0f, {1, 0.5f, 0, 1}, 0x00000000u},   // and to 0
        {alpha, 1e30f, {0, 0, 1, 0}, 0xFF0000FFu},      // a huge track value
        {alpha, std::nanf(""), {0, 0, 1, 0}, 0x000000FFu},
    };
    for (const Case& c : cases) {
        c.b->Update(0, {0, 0, 0}, Rot(0, 0), true, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1, 1, 0, 0, 0, 0, 0, c.colour,
                    {0, 0, 0, 0}, c.alpha, true, 0, list);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(c.b->GetVertices()[k].colour, c.expected) << std::hex << c.expected << " vertex " << k;
    }
}

TEST_F(ParticleBillboardTest, TurnedOffsetNonFacingQuadIsTheProductOfItsRotations) {
    CParticleBillboard* b = Billboard({"Fx\\A\\spark.png"});
    std::vector<CParticleBillboard*> list;
    const float w = 2.0f, h = 1.0f, ox = 0.25f, oy = -0.5f, ax = 20.0f, ay = 40.0f, az = 60.0f;
    math::Matrix orientation = Rot(1, 30.0f);
    math::MatrixMultiplyInPlace(&orientation, Rot(0, -15.0f));
    const math::Vector3 position{1.0f, 2.0f, 3.0f}, normal{0.1f, 0.2f, -0.9f};
    b->Update(0, position, orientation, false, {1, 0, 0}, {0, 1, 0}, normal, w, h, ox, oy, ax, ay, az,
              {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0f, true, 0, list);
    ASSERT_EQ(list.size(), 1u);

    // Rotations do not commute, so the order z, x, y is part of what is checked.
    math::Matrix turn = Rot(2, az);
    math::MatrixMultiplyInPlace(&turn, Rot(0, ax));
    math::MatrixMultiplyInPlace(&turn, Rot(1, ay));
    // The offset shifts the quad without resizing it: left = -2 * 1.25 = -2.5 and right = 2 * 0.75
    // = 1.5 are still 4 apart, top = 1.5 and bottom = -0.5 still 2.
    const float left = -w * (1 + ox), right = w * (1 - ox), top = h * (1 - oy), bottom = -h * (1 + oy);
    const std::array<std::array<float, 2>, 6> corner = {
        {{left, top}, {right, top}, {left, bottom}, {right, top}, {right, bottom}, {left, bottom}}};
    const std::array<std::array<float, 2>, 6> uv = {{{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}};
    // Read again after the second Update without being fetched anew, so this counts on the
    // billboard keeping its vertices in one place.
    const ParticleVertex* v = b->GetVertices();
    for (int k = 0; k < 6; ++k) {
        const auto p = Times(Times({corner[k][0], corner[k][1], 0.0f}, turn), orientation);
        EXPECT_NEAR(v[k].x, position.x + p[0], 1e-5f) << k;
        EXPECT_NEAR(v[k].y, position.y + p[1], 1e-5f) << k;
        EXPECT_NEAR(v[k].z, position.z + p[2], 1e-5f) << k;
        // The normal is passed through as given; neither the turn nor the orientation rotates it.
        EXPECT_EQ(v[k].nx, normal.x);
        EXPECT_EQ(v[k].ny, normal.y);
        EXPECT_EQ(v[k].nz, normal.z);
        EXPECT_EQ(v[k].u, uv[k][0]);
        EXPECT_EQ(v[k].v, uv[k][1]);
    }
    // Facing: the turned corner laid along right and up, its z dropped.
    const math::Vector3 r{0.0f, 0.0f, 1.0f}, u{0.6f, 0.8f, 0.0f};
    // The same orientation is passed but must have no effect here. With right along z and up in
    // the xy plane, a turned corner's x may show only in world z and its y only in world x and y.
    b->Update(0, position, orientation, true, r, u, normal, w, h, ox, oy, ax, ay, az, {1, 1, 1, 1}, {0, 0, 0, 0},
              1.0f, true, 0, list);
    for (int k = 0; k < 6; ++k) {
        const auto p = Times({corner[k][0], corner[k][1], 0.0f}, turn);
        EXPECT_NEAR(v[k].x, position.x + p[0] * r.x + p[1] * u.x, 1e-5f) << k;
        EXPECT_NEAR(v[k].y, position.y + p[0] * r.y + p[1] * u.y, 1e-5f) << k;
        EXPECT_NEAR(v[k].z, position.z + p[0] * r.z + p[1] * u.z, 1e-5f) << k;
    }
    // The outline follows the quad's edges.
    std::vector<sealengine::CLine> lines;
    b->AddOutlineLines(lines);
    ASSERT_EQ(lines.size(), 4u);
    // The four lines run top left, top right, bottom right, bottom left and back, which are
    // vertices 0, 1, 4, 2 and 0; vertices 3 and 5 repeat corners 1 and 2.
    EXPECT_EQ(lines[0].m_start.m_x, v[0].x);
    EXPECT_EQ(lines[0].m_end.m_x, v[1].x);
    EXPECT_EQ(lines[1].m_end.m_x, v[4].x);
    EXPECT_EQ(lines[2].m_end.m_x, v[2].x);
    EXPECT_EQ(lines[3].m_end.m_x, v[0].x);
}

TEST_F(ParticleBillboardTest, SortOrderAndBatches) {
    CParticleBillboardDrawer drawer;
    auto& list = drawer.GetList();
    // Same texture object, blend and colour: one run, even across depths.
    CParticleBillboard* near1 = Billboard({"Fx\\A\\spark.png"});
    CParticleBillboard* near2 = Billboard({"Fx\\A\\spark.png"});
    CParticleBillboard* glowAdd = Billboard({"Fx\\A\\glow.bmp"}, 1);
    CParticleBillboard* glowStd = Billboard({"Fx\\A\\glow.bmp"}, 0);
    CParticleBillboard* far = Billboard({"Fx\\A\\spark.png"});
    CParticleBillboard* tinted = Billboard({"Fx\\A\\spark.png"});
    // Registered in mixed order, so a Sort that did nothing would fail. near1 comes before near2
    // with other billboards between them, and has to stay ahead although the two compare equal.
    Show(near1, list, 1.0f);
    Show(glowAdd, list, 5.0f);
    Show(tinted, list, 5.0f, {0.5f, 0, 0, 0});
    Show(near2, list, 1.0f);
    Show(glowStd, list, 5.0f);
    Show(far, list, 5.0f);
    drawer.Sort();
    const std::uint32_t sparkCrc = near1->GetCurrentNameCrc(), glowCrc = glowAdd->GetCurrentNameCrc();
    ASSERT_NE(sparkCrc, glowCrc);
    // Depth 5 first, then by name CRC, blend type, added colour; depth 1 last
    // in the order they came.
    std::vector<CParticleBillboard*> deep = sparkCrc < glowCrc
                                                ? std::vector<CParticleBillboard*>{far, tinted, glowStd, glowAdd}
                                                : std::vector<CParticleBillboard*>{glowStd, glowAdd, far, tinted};
    deep.push_back(near1);
    deep.push_back(near2);
    EXPECT_EQ(list, deep);
    EXPECT_TRUE(CParticleBillboardDrawer::CanBatch(near1, near2));
    EXPECT_TRUE(CParticleBillboardDrawer::CanBatch(far, near1));
    EXPECT_FALSE(CParticleBillboardDrawer::CanBatch(far, tinted));
    EXPECT_FALSE(CParticleBillboardDrawer::CanBatch(glowStd, glowAdd));
    EXPECT_FALSE(CParticleBillboardDrawer::CanBatch(far, glowStd));

    ASSERT_TRUE(drawer.PrepareVertexBuffer(m_engine.get()));
    ASSERT_TRUE(drawer.FillVertexBuffer());
    for (const auto& b : m_billboards)
        ASSERT_TRUE(b->CreateDeviceTextures(m_engine.get()));
    const std::size_t before = m_state->log.size();
    ASSERT_TRUE(drawer.Draw(m_renderer.get(), m_engine.get()));
    const Replay replay = ReplayLog(std::vector<std::string>(m_state->log.begin() + static_cast<long>(before),
                                                             m_state->log.end()));
    // Runs of 1 (or 2 when spark is first: far with tinted apart), and the
    // two depth-1 sparks as one run of 2 quads.
    ASSERT_EQ(replay.draws.size(), 5u);
    EXPECT_EQ(drawer.GetLastBatchCount(), 5);
    // Starts count vertices and lengths count triangles: a quad takes 6 vertices and 2 triangles.
    // Whichever texture sorts first, near1 follows a billboard it cannot batch with (tinted or
    // glowAdd), so there are five runs, the last starting at vertex 4 * 6 = 24.
    const int firsts[] = {0, 6, 12, 18, 24};
    const int counts[] = {2, 2, 2, 2, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(replay.draws[i].first, firsts[i]) << i;
        EXPECT_EQ(replay.draws[i].count, counts[i]) << i;
    }
}

TEST_F(ParticleBillboardTest, BufferGrowsOnlyAndAnUnfilledBufferDrawsNothing) {
    CParticleBillboardDrawer drawer;
    CParticleBillboard* b = Billboard({"Fx\\A\\spark.png"});
    ASSERT_TRUE(b->CreateDeviceTextures(m_engine.get()));
    std::vector<CParticleBillboard*> shown;
    Show(b, shown);
    auto fill = [&](int n) {
        // The same billboard stands in the list n times, which needs n * 6 vertices: 24 for four,
        // 60 for ten.
        drawer.GetList().assign(static_cast<std::size_t>(n), b);
        return drawer.PrepareVertexBuffer(m_engine.get());
    };
    // No billboards: nothing to make, and no failure.
    ASSERT_TRUE(fill(0));
    EXPECT_EQ(drawer.GetBufferCreations(), 0);
    EXPECT_TRUE(drawer.FillVertexBuffer());
    ASSERT_TRUE(fill(4));
    EXPECT_EQ(drawer.GetVertexBuffer()->GetCount(), 24);
    // Made but not filled: nothing drawn.
    m_state->ClearLog();
    EXPECT_TRUE(drawer.Draw(m_renderer.get(), m_engine.get()));
    EXPECT_EQ(m_state->Count("DrawPrimitive"), 0u);
    ASSERT_TRUE(fill(10));
    EXPECT_EQ(drawer.GetVertexBuffer()->GetCount(), 60);
    ASSERT_TRUE(fill(4));
    EXPECT_EQ(drawer.GetVertexBuffer()->GetCount(), 60);
    EXPECT_EQ(drawer.GetBufferCreations(), 2);  // 24, then 60
    ASSERT_TRUE(drawer.FillVertexBuffer());
    m_state->ClearLog();
    EXPECT_TRUE(drawer.Draw(m_renderer.get(), m_engine.get()));
    EXPECT_EQ(m_state->Count("DrawPrimitive"), 1u);
    // An empty list draws nothing either.
    drawer.GetList().clear();
    m_state->ClearLog();
    EXPECT_TRUE(drawer.Draw(m_renderer.get(), m_engine.get()));
    EXPECT_EQ(m_state->Count("DrawPrimitive"), 0u);
}

TEST_F(ParticleBillboardTest, DrawStatesAndBlendByTextureAlphaAndBlendType) {
    struct Case {
        const char* file;
        int blendType;
        bool blended;
        platform::gpu::Blend source, destination;
    };
    using platform::gpu::Blend;
    const Case cases[] = {
        {"Fx\\A\\spark.png", 0, true, Blend::kSrcAlpha, Blend::kInvSrcAlpha},
        {"Fx\\A\\glow.bmp", 0, false, Blend::kOne, Blend::kZero},
        {"Fx\\A\\spark.png", 1, true, Blend::kSrcAlpha, Blend::kOne},
        {"Fx\\A\\glow.bmp", 1, true, Blend::kSrcAlpha, Blend::kOne},
    };
    for (const Case& c : cases) {
        CParticleBillboardDrawer drawer;
        CParticleBillboard* b = Billboard({c.file}, c.blendType);
        ASSERT_TRUE(b->CreateDeviceTextures(m_engine.get()));
        Show(b, drawer.GetList());
        ASSERT_TRUE(drawer.PrepareVertexBuffer(m_engine.get()));
        ASSERT_TRUE(drawer.FillVertexBuffer());
        // Runs after filling and directly before Draw, so the values checked below must have been
        // set by Draw itself.
        Disturb();
        ASSERT_TRUE(drawer.Draw(m_renderer.get(), m_engine.get()));
        // The whole log is replayed, because a state in force at the draw may have been set long
        // before it. The log keeps growing from case to case, so this case's draw is the last one.
        const Replay replay = ReplayLog(m_state->log);
        ASSERT_FALSE(replay.draws.empty());
        const DrawState& s = replay.draws.back();
        EXPECT_EQ(Rs(s, RenderState::kZEnable), 1u);
        EXPECT_EQ(Rs(s, RenderState::kZWriteEnable), 0u);
        EXPECT_EQ(Rs(s, RenderState::kLighting), 0u);
        EXPECT_EQ(Rs(s, RenderState::kCullMode), U(platform::gpu::Cull::kNone));
        EXPECT_EQ(Ss(s, SamplerState::kMagFilter), U(platform::gpu::Filter::kLinear));
        EXPECT_EQ(Ss(s, SamplerState::kMinFilter), U(platform::gpu::Filter::kLinear));
        EXPECT_EQ(Ss(s, SamplerState::kMipFilter), U(platform::gpu::Filter::kNone));
        EXPECT_EQ(Ss(s, SamplerState::kAddressU), U(platform::gpu::Address::kClamp));
        EXPECT_EQ(Rs(s, RenderState::kAlphaBlendEnable), c.blended ? 1u : 0u) << c.file << c.blendType;
        if (c.blended) {
            EXPECT_EQ(Rs(s, RenderState::kSrcBlend), U(c.source)) << c.file << c.blendType;
            EXPECT_EQ(Rs(s, RenderState::kDestBlend), U(c.destination)) << c.file << c.blendType;
        }
        EXPECT_EQ(s.count, 2);
        // Lighting and back-face culling come back afterwards.
        EXPECT_EQ(Rs(replay.last, RenderState::kLighting), 1u);
        EXPECT_EQ(Rs(replay.last, RenderState::kCullMode), U(platform::gpu::Cull::kCounterClockwise));
    }
    // A blend type of no meaning fails the draw.
    CParticleBillboardDrawer drawer;
    // Preparing and filling still succeed with this type; it is Draw that returns false.
    CParticleBillboard* odd = Billboard({"Fx\\A\\spark.png"}, 2);
    ASSERT_TRUE(odd->CreateDeviceTextures(m_engine.get()));
    Show(odd, drawer.GetList());
    ASSERT_TRUE(drawer.PrepareVertexBuffer(m_engine.get()));
    ASSERT_TRUE(drawer.FillVertexBuffer());
    EXPECT_FALSE(drawer.Draw(m_renderer.get(), m_engine.get()));
}

TEST_F(ParticleBillboardTest, MissingTextureSlotsAreReportedAndTheOthersLoad) {
    sealengine::CParticleEffect effect("Fx\\A", "Fx\\A\\A.3de");
    sealengine::CEmitter emitter;
    emitter.m_textureNames[0] = "spark";
    emitter.m_textureNames[1] = "absent";
    emitter.m_textureNames[2] = "glow";
    emitter.m_textureAnimeFrames = 3.0f;
    emitter.m_blendType = 0;
    effect.Emitters().push_back(emitter);
    CParticleBillboard b;
    b.SetTextureManager(&m_world.m_textures);
    // There is one emitter, at index 0, so index 1 is out of range. Whatever message that leaves
    // is dropped next, so that it cannot be mistaken for the texture errors below.
    EXPECT_FALSE(b.LoadTextures(1, effect));
    TakeErrors();
    // Succeeds although the second slot has no file. The missing slot is not counted, so two
    // textures remain.
    ASSERT_TRUE(b.LoadTextures(0, effect));
    EXPECT_EQ(b.GetTextureCount(), 2);
    EXPECT_EQ(b.m_textureAnimeFrames, 3.0f);
    EXPECT_EQ(b.m_blendType, 0);
    const std::vector<std::string> errors = TakeErrors();
    const std::string expected =
        common::SJ("パーティクルビルボードテクスチャ\n【 Fx\\A/absent 】\nの読み込みに失敗しました");
    EXPECT_NE(std::find(errors.begin(), errors.end(), expected), errors.end());
    // A device that cannot make textures names the size.
    graphtest::CTestDXOption option;
    // CreateDevice is not called on this engine, which is what keeps it from making textures.
    graphtest::EnginePtr engine =
        graphtest::MakeRecordingEngine(std::make_shared<platform::gpu::CRecordingState>(), &option);
    EXPECT_FALSE(b.CreateDeviceTextures(engine.get()));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{common::SJ(
                                "テクスチャの生成に失敗しました\nピクセルサイズ = (16 x 16)\n"
                                "ビデオカードメモリが足りないか、ビデオカードがこのサイズのテクスチャに\n"
                                "対応していない可能性があります")});
}

}  // namespace
}  // namespace particletest
