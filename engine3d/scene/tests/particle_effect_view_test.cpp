#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/scene/tests/particle_fixture.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/drawing/drawables/line_list_view.h"
#include "engine3d/groundwork/sqt.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "graphics/graph_engine.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"

namespace particletest {
namespace {

using sealengine::CEmitter;
using sealengine::CParticleEffect;
using sealengine::CParticleEffectView;

const math::Matrix kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

class ParticleEffectViewTest : public ::testing::Test {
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
        m_renderer.reset();
        m_manager.reset();
        TakeErrors();
    }
    bool Update(CParticleEffectView& view, sealengine::CInstance* instance, float frame, bool playing = true,
                const math::Matrix& viewMatrix = kIdentity) {
        return view.Update(instance, playing, frame, {0, 0, -3}, {0, 1, 0}, {1, 0, 0}, viewMatrix, kIdentity, 16.0f,
                           m_engine.get());
    }
    // The draws of all passes, indexed or not.
    std::size_t DrawAll(CParticleEffectView& view) {
        m_state->ClearLog();
        for (int pass = 0; pass <= 5; ++pass)
            EXPECT_TRUE(view.Draw(pass, m_renderer.get(), m_engine.get())) << pass;
        return m_state->Count("DrawPrimitive") + m_state->Count("DrawIndexedPrimitive");
    }

    platform::dialog::CBoxRecorder m_recorder;
    ParticleWorld m_world;
    std::shared_ptr<platform::gpu::CRecordingState> m_state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::unique_ptr<sealengine::CRenderer> m_renderer;
};

TEST_F(ParticleEffectViewTest, BuildsParticlesAndDrawsOnlyWhenBuilt) {
    sealengine::CInstance* instance = m_world.Effect("Fx\\A");
    ViewPtr view = m_world.View();
    ASSERT_TRUE(view->Create(*instance->GetEffect(), &m_world.m_surfaceTextures));
    EXPECT_EQ(view->GetParticleCount(), 7);
    EXPECT_TRUE(view->IsSame("Fx\\A", instance->GetEffect()->GetRevision()));
    EXPECT_FALSE(view->IsSame("Fx\\A", instance->GetEffect()->GetRevision() + 1));
    EXPECT_FALSE(view->IsSame("Fx\\B", instance->GetEffect()->GetRevision()));
    // Not built: the update does nothing.
    EXPECT_TRUE(Update(*view, instance, 30));
    EXPECT_TRUE(view->GetDrawer().GetList().empty());
    ASSERT_TRUE(view->CreateDeviceObjects(m_engine.get()));
    ASSERT_TRUE(Update(*view, instance, 30));
    // At frame 30 two sparks are born (0 and 20; 40 and 60 are to come) and
    // the three glows live for ever.
    EXPECT_EQ(view->GetDrawer().GetList().size(), 5u);
    EXPECT_GT(DrawAll(*view), 0u);
    // Nothing in the depth pass; no effect on the instance fails the update.
    m_state->ClearLog();
    EXPECT_TRUE(view->Draw(sealengine::kPassDepthOnly, m_renderer.get(), m_engine.get()));
    EXPECT_EQ(m_state->Count("DrawPrimitive"), 0u);
    InstancePtr empty(new sealengine::CInstance(nullptr, nullptr));
    EXPECT_FALSE(Update(*view, empty.get(), 30));
    view->Clear();
    EXPECT_FALSE(view->IsBuilt());
    EXPECT_EQ(view->GetParticleCount(), 0);
    EXPECT_EQ(view->GetDrawer().GetVertexBuffer(), nullptr);
    EXPECT_TRUE(view->IsTranslucent());
    EXPECT_EQ(view->GetDepth(), -3.4028235e38f);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ParticleEffectViewTest, EmptyEffectsAndBadFrameTimesDrawNothing) {
    for (const char* name : {"Fx\\None", "Fx\\Neg"}) {
        sealengine::CInstance* instance = m_world.Effect(name);
        ViewPtr view = m_world.Built(instance, m_engine.get());
        EXPECT_TRUE(Update(*view, instance, 10)) << name;
        EXPECT_TRUE(view->GetDrawer().GetList().empty()) << name;
        EXPECT_EQ(DrawAll(*view), 0u) << name;
    }
}

TEST_F(ParticleEffectViewTest, IdenticalEmittersGiveIdenticalParticles) {
    CEmitter e;
    e.m_kind = 3;
    e.m_count = 6;
    e.m_childFrames = 50;
    e.m_spawnPositionType = 1;
    e.m_spawnDistance = 2.0f;
    e.m_speed = {3.0f, 2.0f};
    CParticleEffect* effect = new CParticleEffect("Fx\\Twins", "Fx\\Twins\\Twins.3de");
    effect->Emitters() = {e, e};
    InstancePtr instance(new sealengine::CInstance(nullptr, nullptr));
    ViewPtr view = m_world.View();
    ASSERT_TRUE(view->Create(*effect, nullptr));
    ASSERT_TRUE(view->CreateDeviceObjects(m_engine.get()));
    std::vector<sealengine::EmitterSample> samples;
    CParticleEffectView::SampleEmitters(*effect, 20, {0, 0, 0}, samples);
    ASSERT_EQ(view->GetParticleCount(), 12);
    for (int n = 0; n < 6; ++n) {
        auto* a = view->GetParticle(n);
        auto* b = view->GetParticle(6 + n);
        ASSERT_TRUE(a->ComputePosition(samples[0], *instance, 20));
        ASSERT_TRUE(b->ComputePosition(samples[1], *instance, 20));
        EXPECT_EQ(a->GetWorldPosition().x, b->GetWorldPosition().x) << n;
        EXPECT_EQ(a->GetWorldPosition().y, b->GetWorldPosition().y) << n;
        EXPECT_EQ(a->GetWorldPosition().z, b->GetWorldPosition().z) << n;
    }
    // Particles of one emitter differ: the generator runs on between them.
    EXPECT_NE(view->GetParticle(0)->m_spawnOffset.x, view->GetParticle(1)->m_spawnOffset.x);
    sealengine::ReleaseShared(effect);
}

TEST_F(ParticleEffectViewTest, UnknownLinkTypeFailsTheUpdate) {
    sealengine::CInstance* instance = m_world.Effect("Fx\\D");
    ViewPtr view = m_world.Built(instance, m_engine.get());
    ASSERT_TRUE(Update(*view, instance, 0));
    instance->GetEffect()->Emitters()[0].m_emitterLinkType = 5;
    ViewPtr broken = m_world.Built(instance, m_engine.get());
    EXPECT_FALSE(Update(*broken, instance, 0));
}

TEST_F(ParticleEffectViewTest, TexturesSharingANameCrcDrawInRunsOfTheirOwn) {
    sealengine::CInstance* instance = m_world.Effect("Fx\\C");
    ViewPtr view = m_world.Built(instance, m_engine.get());
    ASSERT_TRUE(Update(*view, instance, 0));
    const auto& list = view->GetDrawer().GetList();
    ASSERT_EQ(list.size(), 2u);
    // The premise: two names, one CRC, equal depths.
    ASSERT_NE(list[0]->GetCurrentTexture(), list[1]->GetCurrentTexture());
    ASSERT_EQ(list[0]->GetCurrentNameCrc(), list[1]->GetCurrentNameCrc());
    ASSERT_EQ(list[0]->m_sortDepth, list[1]->m_sortDepth);
    m_state->ClearLog();
    ASSERT_TRUE(view->Draw(sealengine::kPassTranslucent, m_renderer.get(), m_engine.get()));
    EXPECT_EQ(view->GetDrawer().GetLastBatchCount(), 2);
    // One quad each: the second is not drawn with the first one's texture
    // (the pictures show the two colours).
    EXPECT_EQ(m_state->Count("DrawPrimitive 0 0 2"), 1u);
    EXPECT_EQ(m_state->Count("DrawPrimitive 0 6 2"), 1u);
}

TEST_F(ParticleEffectViewTest, OversizedEffectsAreRefused) {
    sealengine::CInstance* instance = m_world.Effect("Fx\\Huge");
    ASSERT_NE(instance->GetEffect(), nullptr);
    ViewPtr view = m_world.View();
    EXPECT_FALSE(view->Create(*instance->GetEffect(), nullptr));
    EXPECT_EQ(view->GetParticleCount(), 0);
    // Under a million particles, but copies of a long path beyond 256 MiB.
    CEmitter e;
    e.m_kind = 3;
    e.m_count = 100000;
    e.m_positionKeys.resize(1000);
    CParticleEffect* effect = new CParticleEffect("Fx\\Long", "Fx\\Long\\Long.3de");
    effect->Emitters() = {e};
    EXPECT_FALSE(view->Create(*effect, nullptr));
    // The limit is on the sum: two emitters of 600,000 are refused too.
    CEmitter half;
    half.m_kind = 3;
    half.m_count = 600000;
    effect->Emitters() = {half, half};
    EXPECT_FALSE(view->Create(*effect, nullptr));
    // A small effect still builds afterwards.
    half.m_count = 3;
    effect->Emitters() = {half};
    EXPECT_TRUE(view->Create(*effect, nullptr));
    EXPECT_EQ(view->GetParticleCount(), 3);
    sealengine::ReleaseShared(effect);
}

TEST_F(ParticleEffectViewTest, SoundStartsAtTheFramePositionOnceAndIsReleased) {
    CFakeWaveBank& bank = m_world.m_bank;
    sealengine::CInstance* instance = m_world.Effect("Fx\\D");
    ASSERT_NE(instance->GetEffect()->GetSound(), nullptr);
    const int size = instance->GetEffect()->GetSound()->GetSize();
    ViewPtr view = m_world.Built(instance, m_engine.get());
    EXPECT_EQ(view->GetSoundChannel(), 5000);
    EXPECT_EQ(bank.Actions(), std::vector<std::string>{"LoadMemory 5000 " + std::to_string(size)});

    struct Case {
        float frame;
        bool playing;   // the instance
        bool sounding;  // the channel
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        {6, false, false, {}},                               // instance stopped
        {6, true, true, {}},                                 // the channel still plays
        {6, true, false, {"Seek 5000 200", "Play 5000"}},    // P = 6 x 1000 / 30
        {11, true, false, {}},                               // 366: 166 from where the start is
        {29.4f, true, false, {}},                            // 980 >= 1000 - 20
        {40, true, false, {}},                               // beyond the end
        {18, true, false, {"Seek 5000 600", "Play 5000"}},   // 400 away from 200
    };
    for (const Case& c : cases) {
        bank.calls.clear();
        bank.playing = c.sounding;
        ASSERT_TRUE(Update(*view, instance, c.frame, c.playing));
        EXPECT_EQ(bank.Actions(), c.actions) << c.frame;
    }
    // A second view of the effect takes the next channel; Clear gives both back.
    ViewPtr second = m_world.Built(instance, m_engine.get());
    EXPECT_EQ(second->GetSoundChannel(), 5001);
    bank.calls.clear();
    view->Clear();
    EXPECT_EQ(bank.Actions(), std::vector<std::string>{"UnloadChannel 5000"});
    EXPECT_FALSE(m_world.m_sounds.IsChannelInUse(5000));
    EXPECT_EQ(view->GetSoundChannel(), -1);
    second.reset();
    EXPECT_FALSE(m_world.m_sounds.IsChannelInUse(5001));

    // A load that fails fails the build (and gives its channel back).
    bank.failLoads = true;
    EXPECT_FALSE(m_world.View()->Create(*instance->GetEffect(), nullptr));
    EXPECT_FALSE(m_world.m_sounds.IsChannelInUse(5000));
    bank.failLoads = false;
    // Without a bank the effect builds and stays silent.
    m_world.m_sounds.SetWaveBank(nullptr);
    ViewPtr silent = m_world.Built(instance, m_engine.get());
    EXPECT_EQ(silent->GetSoundChannel(), -1);
    EXPECT_TRUE(Update(*silent, instance, 6));
    // An effect without sound needs no bank.
    EXPECT_TRUE(m_world.View()->Create(*m_world.Effect("Fx\\A")->GetEffect(), &m_world.m_surfaceTextures));
}

TEST_F(ParticleEffectViewTest, CameraParticleWritesTheCameraRecord) {
    sealengine::CInstance* instance = m_world.Effect("Fx\\Cam");
    ViewPtr view = m_world.Built(instance, m_engine.get());
    instance->SetPosition(1.0f, 2.0f, 3.0f);
    instance->m_yaw = 90.0f;
    instance->m_scale[0] = 2.0f;
    sealengine::CSQT camera({0.1f, 0.2f, 0.3f, 0.9f}, {7, 7, 7});
    // A frame before the path's first key finds no camera and leaves the
    // record alone.
    instance->m_motionState.m_frame = -5.0f;
    EXPECT_EQ(view->FindCameraParticle(-5.0f), nullptr);
    ASSERT_TRUE(view->UpdateCamera(instance, camera));
    EXPECT_EQ(camera.m_translation.x, 7.0f);
    EXPECT_EQ(camera.m_rotation.w, 0.9f);

    for (float frame : {15.0f, 45.0f}) {
        instance->m_motionState.m_frame = frame;
        ASSERT_TRUE(view->UpdateCamera(instance, camera));
        // The path point (straight: 3 x frame / 30, held after 30), scaled,
        // turned by the yaw (a quarter turn takes +x to -z) and moved.
        const float x = 3.0f * std::min(frame, 30.0f) / 30.0f * 2.0f;
        EXPECT_NEAR(camera.m_translation.x, 1.0f, 1e-5f) << frame;
        EXPECT_NEAR(camera.m_translation.y, 2.0f, 1e-5f) << frame;
        EXPECT_NEAR(camera.m_translation.z, 3.0f - x, 1e-5f) << frame;
        // The rotation undoes the yaw: a quarter turn about y the other way.
        const float s = std::sin(-3.1415927f / 4), c = std::cos(-3.1415927f / 4);
        const float sign = camera.m_rotation.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * camera.m_rotation.y, s, 1e-5f);
        EXPECT_NEAR(sign * camera.m_rotation.w, c, 1e-5f);
        EXPECT_NEAR(camera.m_rotation.x, 0.0f, 1e-5f);
        EXPECT_NEAR(camera.m_rotation.z, 0.0f, 1e-5f);
    }
    // An effect without camera particles leaves the record as it is.
    sealengine::CInstance* plain = m_world.Effect("Fx\\D");
    ViewPtr other = m_world.Built(plain, m_engine.get());
    sealengine::CSQT untouched({0, 0, 0, 1}, {5, 5, 5});
    ASSERT_TRUE(other->UpdateCamera(plain, untouched));
    EXPECT_EQ(untouched.m_translation.x, 5.0f);
}

TEST_F(ParticleEffectViewTest, CameraChoiceAmongSeveralPaths) {
    auto camera = [](int first, int last) {
        CEmitter e;
        e.m_kind = 2;
        for (int frame : {first, last}) {
            sealengine::EmitterPosKey key;
            key.frame = frame;
            e.m_positionKeys.push_back(key);
        }
        return e;
    };
    CParticleEffect* effect = new CParticleEffect("Fx\\Cams", "Fx\\Cams\\Cams.3de");
    // [10, 20], [15, 40], [0, 20]: the first one running wins; after all
    // ended the latest end, ties to the later start.
    effect->Emitters() = {camera(10, 20), camera(15, 40), camera(0, 20)};
    ViewPtr view = m_world.View();
    ASSERT_TRUE(view->Create(*effect, nullptr));
    struct Case {
        float frame;
        int particle;
    };
    for (const Case& c : {Case{5, 2}, Case{12, 0}, Case{20, 1}, Case{50, 1}, Case{-1, -1}}) {
        auto* found = view->FindCameraParticle(c.frame);
        EXPECT_EQ(found, c.particle < 0 ? nullptr : view->GetParticle(c.particle)) << c.frame;
    }
    effect->Emitters() = {camera(0, 20), camera(5, 20), camera(5, 20)};
    ASSERT_TRUE(view->Create(*effect, nullptr));
    EXPECT_EQ(view->FindCameraParticle(30), view->GetParticle(1));
    sealengine::ReleaseShared(effect);
}

TEST_F(ParticleEffectViewTest, PolygonParticlesComeBackFarthestFirst) {
    sealengine::CInstance* instance = m_world.Effect("Fx\\B");
    ViewPtr view = m_world.Built(instance, m_engine.get());
    ASSERT_EQ(TakeErrors(), std::vector<std::string>{});
    // Looking along +x from the left: the three quads lie at different depths.
    const math::Matrix look = math::MatrixLookAt({-5, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(Update(*view, instance, 60, true, look));
    const auto& polygons = view->GetPolygonDrawables();
    ASSERT_EQ(polygons.size(), 3u);
    for (std::size_t i = 1; i < polygons.size(); ++i)
        EXPECT_GE(polygons[i - 1]->GetDepth(), polygons[i]->GetDepth()) << i;
    EXPECT_GT(polygons[0]->GetDepth(), polygons[2]->GetDepth());
    view->PrepareDraw();
    EXPECT_GT(DrawAll(*view), 0u);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ParticleEffectViewTest, EmitterMarksAndDebugLines) {
    CEmitter e;
    e.m_kind = 3;
    e.m_moveType = 1;
    e.m_showEmitterMarks = true;
    for (int i = 0; i < 3; ++i) {
        sealengine::EmitterPosKey key;
        key.frame = 10 * i;
        key.interpolation = sealengine::InterpolationType::Linear;
        key.value.x = static_cast<float>(i);
        e.m_positionKeys.push_back(key);
    }
    CParticleEffect* effect = new CParticleEffect("Fx\\Marks", "Fx\\Marks\\Marks.3de");
    effect->Emitters() = {e};
    std::vector<sealengine::CLine> lines;
    CParticleEffectView::AddEmitterLines(*effect, e, -1.0f, lines);
    // Three cubes of 12 edges and two path lines.
    ASSERT_EQ(lines.size(), 3u * 12 + 2);
    const std::uint32_t cyan = 0xFF00CCCCu, white = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].m_start.m_colour, i < 12 ? cyan : white) << i;
    EXPECT_EQ(lines[24].m_start.m_x, 0.0f);  // the path from key 0
    EXPECT_EQ(lines[24].m_end.m_x, 1.0f);
    // Inside the path one more cube marks the frame's position; a flagged key is red.
    effect->Emitters()[0].m_positionKeys[1].flag = true;
    lines.clear();
    CParticleEffectView::AddEmitterLines(*effect, effect->Emitters()[0], 5.0f, lines);
    ASSERT_EQ(lines.size(), 4u * 12 + 2);
    EXPECT_EQ(lines[12].m_start.m_colour, 0xFFFF0000u);
    // A camera emitter's marks carry a lens; emitters without marks add nothing.
    effect->Emitters()[0].m_kind = 2;
    lines.clear();
    CParticleEffectView::AddEmitterLines(*effect, effect->Emitters()[0], -1.0f, lines);
    EXPECT_EQ(lines.size(), 3u * 20 + 2);
    effect->Emitters()[0].m_showEmitterMarks = false;
    lines.clear();
    CParticleEffectView::AddEmitterLines(*effect, effect->Emitters()[0], 5.0f, lines);
    EXPECT_TRUE(lines.empty());
    sealengine::ReleaseShared(effect);

    // The view keeps a line drawable only while there are marks.
    sealengine::CInstance* instance = m_world.Effect("Fx\\D");
    ViewPtr view = m_world.Built(instance, m_engine.get());
    ASSERT_TRUE(Update(*view, instance, 0));
    EXPECT_EQ(view->GetDebugLines(), nullptr);
    instance->GetEffect()->Emitters()[0].m_showEmitterMarks = true;
    ASSERT_TRUE(Update(*view, instance, 0));
    ASSERT_NE(view->GetDebugLines(), nullptr);
    // The visible billboard's outline: four lines (no position keys, no cube).
    EXPECT_EQ(view->GetDebugLines()->m_lineCount, 4);
    instance->GetEffect()->Emitters()[0].m_showEmitterMarks = false;
    ASSERT_TRUE(Update(*view, instance, 0));
    EXPECT_EQ(view->GetDebugLines(), nullptr);
}

}  // namespace
}  // namespace particletest
