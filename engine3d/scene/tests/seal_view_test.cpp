/*
 * Runs a CSealView over a small CSealModel and checks the result in two ways: through the view's
 * own members, and through the text log of device calls kept in m_state. A test changes fields of
 * m_model, calls Build and then Draw (Frame does both), and compares. The model and view live
 * across the frames of one test, so a setting stays in force until the test changes it again.
 * Checks on the log take its length before the step under test and look only at lines from that
 * index on, which keeps earlier frames out of the counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "engine3d/resources/game_texture.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/scene/tests/scene_view_fixture.h"
#include "foundation/text/sjis_literal.h"

namespace {

using platform::gpu::RenderState;
using platform::gpu::StageOp;
using platform::gpu::StageState;
using sealengine::CInstance;
using sealengine::CSealModel;
using sealengine::CSealView;

// The device state in force at each draw call after a point of the log:
// render states and stage-0 alpha operations as last recorded before it.
struct DrawState {
    // Keyed by the number of the RenderState value. A state that was not set before the draw has
    // no key, so reading it with at() throws instead of giving a made-up 0.
    std::map<int, std::uint32_t> render;
    std::map<int, std::uint32_t> stage0;
};
std::vector<DrawState> StatesAtDraws(const std::vector<std::string>& log, std::size_t from) {
    DrawState state;
    std::vector<DrawState> out;
    for (std::size_t i = 0; i < log.size(); ++i) {
        // A log line is a call name followed by its arguments as decimal numbers, separated by
        // spaces, so stream extraction is enough to take it apart.
        std::istringstream in(log[i]);
        std::string what;
        in >> what;
        if (what == "SetRenderState") {
            int s = 0;
            std::uint32_t v = 0;
            in >> s >> v;
            state.render[s] = v;
        } else if (what == "SetTextureStageState") {
            // All three numbers have to be read before the stage is known to matter; changes to
            // stages other than 0 are then dropped.
            int stage = 0, s = 0;
            std::uint32_t v = 0;
            in >> stage >> s >> v;
            if (stage == 0)
                state.stage0[s] = v;
        } else if (what.rfind("DrawPrimitive", 0) == 0 && i >= from) {
            // The snapshot is a copy, so later changes do not alter it. The test is on the start
            // of the name: it takes longer names beginning with DrawPrimitive too, but not
            // DrawIndexedPrimitive.
            out.push_back(state);
        }
    }
    return out;
}

class SealViewTest : public scenetest::SceneViewFixture {
protected:
    // The fixture's SetUp runs first because the model and view are made from what it provides:
    // the managers, the shaders and the engine.
    void SetUp() override {
        SceneViewFixture::SetUp();
        m_model = MakeModel();
        m_model->m_viewport[2] = 320;
        m_model->m_viewport[3] = 240;
        // The projection takes the same 320 x 240 as the viewport entries above. The 10 and 400
        // are the near and far distances, which come back as m_near and m_far in the render
        // parameters.
        m_model->m_projection.Setup(320, 240, 10, 400, 45);
        m_view = MakeView();
    }
    // Teardown goes in the reverse order of SetUp: the view was given a raw pointer to the model
    // in Init, so it goes before the model, and both go before the fixture's engine and managers.
    void TearDown() override {
        m_view.reset();
        m_model.reset();
        SceneViewFixture::TearDown();
    }
    std::unique_ptr<CSealView> MakeView() {
        auto view = std::make_unique<CSealView>(nullptr, &m_workers, m_shaders.get());
        view->SetResourceManager(m_manager.get());
        view->SetTextureManager(m_textures);
        view->SetThreadLoading(false);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. A failed Init is recorded, but the view is still
        // handed back.
        EXPECT_TRUE(view->Init(m_engine.get(), m_model.get()));
        return view;
    }
    // A box, a skinned figure casting shadows and a background image.
    void FillScene() {
        m_model->m_instances.SetBackground(false);
        for (auto [type, name] : {std::pair{1, "Box"}, std::pair{2, "Figure"}}) {
            CInstance* instance = m_model->m_instances.GetInstance(m_model->m_instances.Add(&m_model->m_ground));
            instance->SetType(type);
            instance->SetBackground(false);
            // A failed ASSERT leaves only FillScene; the calling test carries on with a
            // half-filled scene, so look at this failure first when several are reported.
            ASSERT_TRUE(instance->Load(name));
            instance->m_castsShadow = true;
        }
        m_model->m_backCGs.SetName(0, "sky");
        // With the camera 120 behind the origin, the origin lies at depth 120, between the near
        // distance 10 and the far distance 400.
        m_model->m_camera.m_z = -120;
    }
    // When Build fails, Draw is not called and the frame counts as failed. Tests that need to tell
    // the two apart, or to log only the drawing, call them separately.
    bool Frame() { return m_view->Build(16) && m_view->Draw(); }
    // Counts log lines that start with the prefix, from index `from` to the end. `from` must not
    // be greater than the log's size. The match is on text, so "SetViewport 7" would also count a
    // viewport at x 70.
    std::size_t Count(const std::string& prefix, std::size_t from = 0) const {
        return static_cast<std::size_t>(
            std::count_if(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(),
                          [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    // Declared before the view so that plain member destruction, which runs in reverse order, also
    // drops the view first.
    std::unique_ptr<CSealModel> m_model;
    std::unique_ptr<CSealView> m_view;
};

TEST_F(SealViewTest, RenderModeFallsBackToWhatTheDeviceHas) {
    struct Case {
        int vertexShaderModel;
        int requested;
        int effective;
    };
    // The request is an upper limit that the device can only lower: 3 stays 3 with shader model
    // 30, becomes 2 with 20 and 1 with none. A lower request is not raised, as {30, 1, 1} shows,
    // and mode 0 stays 0.
    const Case cases[] = {{30, 3, 3}, {20, 3, 2}, {0, 3, 1}, {30, 2, 2}, {0, 2, 1},
                          {30, 1, 1}, {0, 1, 1},  {20, 0, 0}};
    for (const Case& c : cases) {
        m_state->caps.vertexShaderModel = c.vertexShaderModel;
        m_state->caps.pixelShaderModel = c.vertexShaderModel;
        // A new view is made after the caps change, so that no case depends on what an earlier
        // view learned from the device.
        m_view = MakeView();
        m_model->m_renderMode = c.requested;
        ASSERT_TRUE(m_view->Build(1));
        EXPECT_EQ(m_view->m_effectiveMode, c.effective) << c.vertexShaderModel << " " << c.requested;
    }
}

TEST_F(SealViewTest, SettingsDecideWhichTargetsExist) {
    struct Case {
        int renderMode, shadowMode, switch2;
        bool dofFlag;
        int softFogEdge, ao;
        bool shadows, dofTarget, dofFrame, depthMap, aoFrame;
    };
    // Switch 2 above 0 brings the depth-of-field target, its frame and the depth map, whatever
    // dofFlag says; at -1 it brings none of them, even with the flag on. The soft fog edge or
    // ambient occlusion alone is enough for the depth map. Mode 1 turns everything off.
    const Case cases[] = {
        {3, 0, 0, false, 0, 0, false, false, false, false, false},
        {3, 1, 0, false, 0, 0, true, false, false, false, false},
        {1, 1, 1, true, 1, 1, false, false, false, false, false},  // mode 1: nothing
        {3, 0, 1, false, 0, 0, false, true, true, true, false},
        {2, 0, 1, true, 0, 0, false, true, true, true, false},
        {3, 0, 0, false, 1, 0, false, false, false, true, false},
        {3, 0, 0, false, 0, 1, false, false, false, true, true},
        {3, 2, 1, true, 1, 1, true, true, true, true, true},
        {3, 0, -1, true, 0, 0, false, false, false, false, false},
    };
    // One view goes through all the rows, so a row also checks that targets left from the row
    // before are gone: the mode 1 row follows one with shadows, and the last row follows one with
    // everything on.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.renderMode << " shadow " << c.shadowMode << " switch2 "
                                          << c.switch2 << " fog edge " << c.softFogEdge << " ao " << c.ao);
        m_model->m_renderMode = c.renderMode;
        m_model->m_shadowMode = c.shadowMode;
        m_model->m_switches[2] = c.switch2;
        m_model->m_dofOn = c.dofFlag;
        m_model->m_softFogEdgeLevel = c.softFogEdge;
        m_model->m_aoMode = c.ao;
        ASSERT_TRUE(Frame()) << (Errors().empty() ? "" : Errors()[0]);
        EXPECT_EQ(!m_view->m_splitShadowMap.m_maps.empty(), c.shadows);
        EXPECT_EQ(m_view->m_shadowsInUse, c.shadows);
        EXPECT_EQ(m_view->m_dofTarget.m_created, c.dofTarget);
        EXPECT_EQ(m_view->m_dofFramePresent, c.dofFrame);
        EXPECT_EQ(m_view->m_depthMapPresent, c.depthMap);
        EXPECT_EQ(m_view->m_aoPresent, c.aoFrame);
    }
}

TEST_F(SealViewTest, TargetsAreMadeOnceAndAgainOnlyForANewViewportSize) {
    FillScene();
    m_model->m_renderMode = 3;
    m_model->m_shadowMode = 1;
    m_model->m_switches[2] = 1;
    m_model->m_dofOn = true;
    m_model->m_aoMode = 1;
    const std::size_t start = m_state->log.size();
    ASSERT_TRUE(Frame());
    // Every full-size target (and its depth) made at the first frame.
    const std::size_t firstMade = Count("CreateTexture 320x240", start);
    const std::size_t firstDepths = Count("CreateDepthStencilSurface 320x240", start);
    ASSERT_GT(firstMade, 0u);
    // The second frame is run before counting because the instances are drawn only from the second
    // frame on; whatever they create then must not count against the steady frames below.
    ASSERT_TRUE(Frame());
    // Counts textures of every kind, not just render targets, so a result of 0 also means that no
    // picture was loaded again.
    const auto targets = [&](std::size_t from) {
        return Count("CreateTexture", from) + Count("CreateRenderTarget", from) +
               Count("CreateDepthStencilSurface", from);
    };
    std::size_t from = m_state->log.size();
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(targets(from), 0u);

    // Made at the first frame after the change, and only then.
    from = m_state->log.size();
    ASSERT_TRUE(Frame());
    // The number of objects a frame makes when nothing has changed, for comparison with the first
    // frame at the new size.
    const std::size_t base = targets(from);
    m_model->m_viewport[2] = 200;
    m_model->m_viewport[3] = 100;
    from = m_state->log.size();
    ASSERT_TRUE(Frame());
    EXPECT_GT(targets(from), base);
    // Each made again exactly once, at the new size.
    EXPECT_EQ(Count("CreateTexture 200x100", from), firstMade);
    EXPECT_EQ(Count("CreateDepthStencilSurface 200x100", from), firstDepths);
    EXPECT_EQ(m_view->m_dofTarget.m_width, 200);
    EXPECT_EQ(m_view->m_depthMap.m_height, 100);
    EXPECT_EQ(m_view->m_aoFrame.m_width, 200);
    EXPECT_EQ(m_view->m_dofFrame.m_height, 100);
    from = m_state->log.size();
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(targets(from), 0u);
}

TEST_F(SealViewTest, DofTargetWithTheFlagOffDrawsThroughTheViewportAndRestoresIt) {
    FillScene();
    m_model->m_renderMode = 3;
    m_model->m_switches[2] = 1;
    // An x of 7 marks the scene's viewport, so that its line in the log cannot be confused with
    // one set elsewhere at x 0.
    m_model->m_viewport[0] = 7;
    ASSERT_TRUE(m_view->Build(16));
    ASSERT_TRUE(m_view->m_dofTarget.m_created);
    // Taken after Build, so only the viewports set by Draw are collected.
    const std::size_t from = m_state->log.size();
    ASSERT_TRUE(m_view->Draw()) << (Errors().empty() ? "" : Errors()[0]);
    std::vector<std::string> viewports;
    for (std::size_t i = from; i < m_state->log.size(); ++i)
        if (m_state->log[i].rfind("SetViewport", 0) == 0)
            viewports.push_back(m_state->log[i]);
    // Switched to the scene's viewport (x 7), then back to what was set before.
    const auto scene = std::find(viewports.begin(), viewports.end(), "SetViewport 7 0 320 240");
    ASSERT_NE(scene, viewports.end());
    ASSERT_NE(scene + 1, viewports.end());
    EXPECT_EQ(viewports.back(), "SetViewport 0 0 640 480");
    // With the flag on the scene goes into the target and no viewport is set.
    m_model->m_dofOn = true;
    ASSERT_TRUE(m_view->Build(16));
    const std::size_t again = m_state->log.size();
    ASSERT_TRUE(m_view->Draw());
    EXPECT_EQ(Count("SetViewport 7", again), 0u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SealViewTest, MainPassCases) {
    FillScene();
    m_model->m_renderMode = 3;
    m_model->m_shadowMode = 1;
    ASSERT_TRUE(Frame());

    // Debug display 4 skips the depth-only, translucent and additive passes
    // (the only ones that turn colour writes off).
    const auto colourWritesOff = [&](std::size_t from) {
        // The value ends the line and is written in decimal, so a prefix ending in " 0" matches
        // only a write of 0.
        return Count("SetRenderState " + std::to_string(static_cast<int>(RenderState::kColorWriteEnable)) + " 0",
                     from);
    };
    std::size_t from = m_state->log.size();
    ASSERT_TRUE(Frame());
    EXPECT_GT(colourWritesOff(from), 0u);
    m_model->m_debugMode.Set(5, 4);
    from = m_state->log.size();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(colourWritesOff(from), 0u);
    // The debug display goes back to 0 so that the checks below run with all the passes again.
    m_model->m_debugMode.Set(5, 0);

    // An empty split-distance list gives a first split distance of 0.
    m_model->m_splitDistances.clear();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(m_view->m_renderer.m_param.m_shadows[0].m_splitDistance, 0.0f);
    m_model->m_splitDistances = {0.25f, 0.5f};
    ASSERT_TRUE(Frame());
    EXPECT_EQ(m_view->m_renderer.m_param.m_shadows[0].m_splitDistance, 0.25f);

    // A viewport at x = -1 fails the draw without a message.
    ClearErrors();
    m_model->m_viewport[0] = -1;
    // Build still succeeds with this viewport; it is Draw that refuses it, which is why the two
    // are called separately here.
    ASSERT_TRUE(m_view->Build(16));
    EXPECT_FALSE(m_view->Draw());
    EXPECT_TRUE(Errors().empty());
}

// Every draw takes the frame's parameters afresh from the model and the
// view: a setting changed between two frames reaches the next draw's
// parameters and the registers its programs read.
TEST_F(SealViewTest, RenderParametersFollowTheModelAtEveryDraw) {
    FillScene();
    m_model->m_renderMode = 3;
    ASSERT_TRUE(Frame());  // the drawables show from the second frame on
    // Holding a reference works because the view keeps one parameter object and refills it at each
    // draw. It would dangle if m_view were replaced inside the loop.
    sealengine::CRenderParam& param = m_view->m_renderer.m_param;
    struct Case {
        int filtering, fogSwitch, fogLevel, lightingSwitch, lightMap, specular, softFogEdge;
        float softFogEdgeDistance, edge1, edge2, edgeRed, shadowValue;
        int debug5, switch2, shadowMode;
        // The values after the model's settings are combined. Fog level 2 arrives as 2 with the
        // fog switch at 1, but as 0 with the switch at 0. An absent lighting switch gives 0. Debug
        // values 2 and 3 pass through, while 4, which picks passes, arrives as 0.
        int expectFog, expectLighting, expectDebug;
        float light11, eyeZ;
    };
    // lightingSwitch -1: switch 1 absent. The depth map comes with switch 2
    // or the soft fog edge.
    const Case cases[] = {
        {3, 1, 2, 1, 1, 2, 0, 0.5f, 0.03f, 0.4f, 0.25f, 0.3f, 2, 0, 0, 2, 1, 2, 0.7f, -120.0f},
        {4, 0, 2, -1, 0, 0, 0, 2.0f, 0.05f, 0.0f, 0.75f, 0.6f, 4, 1, 1, 0, 0, 0, 1.9f, -80.0f},
        {1, 1, 0, 3, 2, 1, 2, 1.5f, 0.02f, 0.1f, 0.5f, 0.9f, 3, 0, 0, 0, 3, 3, 0.2f, -150.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "filtering " << c.filtering << " debug " << c.debug5);
        m_model->m_textureFilteringQuality = c.filtering;
        m_model->m_fogSwitch = c.fogSwitch;
        m_model->m_fogLevel = c.fogLevel;
        // The key is erased, not set to 0, since the case is about a missing entry in the map.
        if (c.lightingSwitch < 0)
            m_model->m_switches.erase(1);
        else
            m_model->m_switches[1] = c.lightingSwitch;
        m_model->m_lightMapLevel = c.lightMap;
        m_model->m_specularLevel = c.specular;
        m_model->m_softFogEdgeLevel = c.softFogEdge;
        m_model->m_softFogEdgeDistance = c.softFogEdgeDistance;
        m_model->m_edgeValue1 = c.edge1;
        m_model->m_edgeValue2 = c.edge2;
        m_model->m_edgeColour[0] = c.edgeRed;
        m_model->m_shadowValue = c.shadowValue;
        ASSERT_TRUE(m_model->m_debugMode.Set(5, c.debug5));
        m_model->m_switches[2] = c.switch2;
        m_model->m_shadowMode = c.shadowMode;
        m_model->GetLightParams()->Values()[11] = c.light11;
        m_model->m_camera.m_z = c.eyeZ;
        ASSERT_TRUE(Frame()) << (Errors().empty() ? "" : Errors()[0]);

        EXPECT_EQ(param.m_textureFiltering, c.filtering);
        EXPECT_EQ(param.m_fogLevel, c.expectFog);
        EXPECT_EQ(param.m_lightingLevel, c.expectLighting);
        EXPECT_EQ(param.m_lightMapLevel, c.lightMap);
        EXPECT_EQ(param.m_specularLevel, c.specular);
        EXPECT_EQ(param.m_softFogEdgeLevel, c.softFogEdge);
        // Exact comparison of floats is right here, because the values are handed on without
        // arithmetic.
        EXPECT_EQ(param.m_softFogEdgeDistance, c.softFogEdgeDistance);
        EXPECT_EQ(param.m_edgeValue1, c.edge1);
        EXPECT_EQ(param.m_edgeValue2, c.edge2);
        EXPECT_EQ(param.m_edgeColour[0], c.edgeRed);
        EXPECT_FALSE(param.m_edge);
        EXPECT_EQ(param.m_shadowValue, c.shadowValue);
        EXPECT_EQ(param.m_debugDisplay, c.expectDebug);
        // Compares addresses: the parameters point at the model's own debug object, so a later
        // change to it is seen without a copy.
        EXPECT_EQ(param.m_debugMode, &m_model->m_debugMode);
        EXPECT_EQ(param.m_viewportWidth, 320);
        EXPECT_EQ(param.m_viewportHeight, 240);
        EXPECT_EQ(param.m_near, 10.0f);
        EXPECT_EQ(param.m_far, 400.0f);
        EXPECT_EQ(param.m_eye[2], c.eyeZ);
        // The matrix uses row vectors, so row 3 holds the translation. The camera is not turned,
        // which leaves just the negated eye position: an eye at -120 gives +120.
        EXPECT_EQ(param.m_view.m[3][2], -c.eyeZ);
        EXPECT_EQ(param.GetLightParamList(), m_model->GetLightParams());
        // The depth map (switch 2) and the shadows are the view's.
        const bool depthMap = c.switch2 > 0 || c.softFogEdge > 0;
        // The third row has switch 2 at 0 but soft fog edge 2, and so still expects a depth map;
        // the first row has neither and expects a null texture with size 0.
        ASSERT_EQ(m_view->m_depthMapPresent, depthMap);
        EXPECT_EQ(param.m_screenDepth, depthMap ? m_view->m_depthMap.m_texture : nullptr);
        EXPECT_EQ(param.m_screenDepthWidth, depthMap ? 320 : 0);
        EXPECT_EQ(param.m_screenDepthHeight, depthMap ? 240 : 0);
        EXPECT_EQ(param.m_shadowsOn, c.shadowMode > 0);
        EXPECT_EQ(param.m_shadowCount, c.shadowMode > 0 ? 1 : 0);
        // What the last draw's pixel program read: the light colour (c1) and
        // the eye with the far distance (c6).
        EXPECT_EQ(m_state->pixelConstants[1 * 4 + 0], c.light11);
        // Each register is four floats, so c6 starts at index 24: index 26 is the eye's z and
        // index 27 the far distance.
        EXPECT_EQ(m_state->pixelConstants[6 * 4 + 2], c.eyeZ);
        EXPECT_EQ(m_state->pixelConstants[6 * 4 + 3], 400.0f);
    }
}

TEST_F(SealViewTest, ReleasedDeviceObjectsComeBackAfterInit) {
    FillScene();
    m_model->m_renderMode = 3;
    m_model->m_shadowMode = 1;
    m_model->m_aoMode = 1;
    ASSERT_TRUE(Frame());
    m_view->ReleaseDeviceObjects();
    EXPECT_EQ(m_view->m_engine, nullptr);
    EXPECT_TRUE(m_view->m_splitShadowMap.m_maps.empty());
    EXPECT_FALSE(m_view->m_aoPresent);
    EXPECT_EQ(m_view->m_instanceViews.m_views.size(), 0u);
    // Between release and Init a frame must do nothing and still report success, so a caller may
    // keep running its loop while the device objects are gone.
    EXPECT_TRUE(Frame());  // nothing to draw with
    ASSERT_TRUE(m_view->Init(m_engine.get(), m_model.get()));
    const std::size_t from = m_state->log.size();
    // Two frames are needed, as the instance views made again after Init draw only from the second
    // one.
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_GT(Count("DrawIndexedPrimitive", from), 0u);
    EXPECT_TRUE(m_view->AllInstanceViewsReady());
}

TEST_F(SealViewTest, BackgroundCGsDrawWithTheirAlpha) {
    struct Case {
        const char* name;
        int cg;
        float alpha;
        bool blended;
        // Where the blended alpha comes from: the factor alone for the opaque picture
        // (kSelectArg2), or texture times factor for the picture with its own alpha (kModulate).
        // An opaque picture at alpha 1 is not blended and uses the texture (kSelectArg1).
        StageOp alphaOp;
        // The entry's alpha, limited to 0 to 1, times 255 and cut to a whole number, in the top
        // byte: 0.5 gives 127.5, so 0x7F; 2.0 gives 0xFF and -1.0 gives 0x00.
        std::uint32_t factor;
    };
    // sky is opaque, CG 5 has alpha.
    const Case cases[] = {
        {"sky", -1, 1.0f, false, StageOp::kSelectArg1, 0xFFFFFFFFu},
        {"sky", -1, 0.5f, true, StageOp::kSelectArg2, 0x7F000000u},
        {"sky", -1, 2.0f, true, StageOp::kSelectArg2, 0xFF000000u},
        {"", 5, 1.0f, true, StageOp::kModulate, 0xFF000000u},
        {"", 5, -1.0f, true, StageOp::kModulate, 0x00000000u},
    };
    m_model->m_renderMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << c.cg << " alpha " << c.alpha);
        // Leaves exactly one fresh entry, so that one draw is expected and nothing carries over
        // from the previous case.
        m_model->m_backCGs.m_entries.assign(1, {});
        if (c.cg >= 0)
            m_model->m_backCGs.SetCGNumber(0, c.cg);
        else
            m_model->m_backCGs.SetName(0, c.name);
        m_model->m_backCGs.m_entries[0].m_alpha = c.alpha;
        ASSERT_TRUE(m_view->Build(16));
        const std::size_t from = m_state->log.size();
        ASSERT_TRUE(m_view->m_backCGs.Draw(m_engine.get()));
        const std::vector<DrawState> draws = StatesAtDraws(m_state->log, from);
        ASSERT_EQ(draws.size(), 1u);
        const DrawState& at = draws[0];
        EXPECT_EQ(at.render.at(static_cast<int>(RenderState::kAlphaBlendEnable)), c.blended ? 1u : 0u);
        EXPECT_EQ(at.stage0.at(static_cast<int>(StageState::kAlphaOp)), static_cast<std::uint32_t>(c.alphaOp));
        // The factor is compared only where it takes part in the blend; the unblended draw selects
        // the texture's alpha instead.
        if (c.blended) {
            EXPECT_EQ(at.render.at(static_cast<int>(RenderState::kTextureFactor)), c.factor);
        }
        // The factor goes back to all bits set after the entry.
        const std::string reset =
            "SetRenderState " + std::to_string(static_cast<int>(RenderState::kTextureFactor)) + " 4294967295";
        // The log writes numbers in decimal, so 4294967295 is 0xFFFFFFFF. Without the reset, the
        // next user of the factor would inherit this entry's alpha.
        EXPECT_EQ(m_state->log.back() == reset || Count(reset, from) > 0, true);
    }

    // A new scene (16 empty entries) draws nothing.
    m_model->m_backCGs = sealengine::CBackCGModel();
    ASSERT_TRUE(m_view->Build(16));
    const std::size_t from = m_state->log.size();
    ASSERT_TRUE(m_view->m_backCGs.Draw(m_engine.get()));
    EXPECT_EQ(Count("DrawPrimitive", from), 0u);
}

TEST_F(SealViewTest, BackgroundCGTexturesAreLoadedOnceAndFailuresFailTheBuild) {
    m_model->m_renderMode = 1;
    ASSERT_TRUE(m_model->m_backCGs.SetCGNumber(0, 5));
    ASSERT_TRUE(m_model->m_backCGs.SetName(0, "sky"));
    // A slot is chosen either by number or by name: setting the name afterwards clears the number
    // 5 to -1.
    EXPECT_EQ(m_model->m_backCGs.m_entries[0].m_cgNumber, -1);
    ASSERT_TRUE(m_view->Build(16));
    ASSERT_NE(m_view->m_backCGs.m_textures[0], nullptr);
    EXPECT_EQ(m_view->m_backCGs.m_textures[0]->GetName(), "sky.bmp");
    ITexture* first = m_view->m_backCGs.m_deviceTextures[0];
    // The decoder's count is kept along with the texture pointer, so the second Build is shown
    // neither to create a texture nor to decode the picture again.
    const int decodes = m_decoder->m_decodes;
    std::size_t from = m_state->log.size();
    ASSERT_TRUE(m_view->Build(16));
    EXPECT_EQ(m_view->m_backCGs.m_deviceTextures[0], first);
    EXPECT_EQ(Count("CreateTexture", from), 0u);
    EXPECT_EQ(m_decoder->m_decodes, decodes);
    // The sprite sits at the viewport's corner plus the entry's position.
    m_model->m_viewport[0] = 10;
    m_model->m_backCGs.m_entries[0].m_x = 5;
    m_model->m_backCGs.m_entries[0].m_scale = 2;
    ASSERT_TRUE(m_view->Build(16));
    // Viewport corner 10 plus entry position 5 gives 15. The width of 128 below is at scale 2, so
    // the picture is 64 wide unscaled.
    EXPECT_EQ(m_view->m_backCGs.m_sprites[0]->m_x, 15.0f);
    EXPECT_EQ(m_view->m_backCGs.m_sprites[0]->m_width, 128.0f);

    struct Case {
        int cg;
        const char* name;
        const char* message;
    };
    // Both the number and the name form are tried, in slot 1. Slot 0 still holds the working sky
    // picture, so one bad entry is enough to fail the whole Build.
    for (const Case& c : {Case{77, "", "77番\n背景ＣＧの生成に失敗しました"},
                          Case{-1, "cloud", "cloud\n背景ＣＧの生成に失敗しました"}}) {
        ClearErrors();
        if (c.cg >= 0)
            m_model->m_backCGs.SetCGNumber(1, c.cg);
        else
            m_model->m_backCGs.SetName(1, c.name);
        EXPECT_FALSE(m_view->Build(16));
        const std::vector<std::string> errors = TakeErrors();
        EXPECT_NE(std::find(errors.begin(), errors.end(), common::SJ(c.message)), errors.end()) << c.message;
        // Two messages are expected for one failure: the entry's own, which names the picture, and
        // a general one for the background build.
        EXPECT_NE(std::find(errors.begin(), errors.end(), common::SJ("背景ＣＧのビルドに失敗しました")), errors.end());
    }
}

TEST_F(SealViewTest, HostileViewportsNeverCrash) {
    FillScene();
    struct Size {
        int width, height;
    };
    for (int mode : {1, 3}) {
        // An empty size, a negative one and one whose pixel count, 10,000,000,000, does not fit in
        // a 32-bit int.
        for (const Size& size : {Size{0, 0}, Size{-5, 100}, Size{100000, 100000}}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << size.width << " x " << size.height);
            m_model->m_renderMode = mode;
            m_model->m_switches[2] = 1;
            m_model->m_dofOn = true;
            m_model->m_aoMode = 1;
            m_model->m_viewport[2] = size.width;
            m_model->m_viewport[3] = size.height;
            // Neither result is checked, since refusing such a size and coping with it are both
            // acceptable here; Draw runs only after a successful Build.
            if (m_view->Build(16))
                m_view->Draw();
            int table[256] = {};
            EXPECT_FALSE(m_view->CountColours(table));
            // The table starts at zero and must still be all zero, so a failing CountColours
            // leaves no partial counts behind.
            EXPECT_EQ(std::count(std::begin(table), std::end(table), 0), 256);
            ClearErrors();
        }
    }
}

TEST_F(SealViewTest, CountColoursSumsThreeBytesAPixel) {
    FillScene();
    m_model->m_renderMode = 3;
    int table[256] = {};
    // Called without a Frame before it, so the count must not rely on the caller having drawn
    // first.
    ASSERT_TRUE(m_view->CountColours(table));
    long long sum = 0;
    for (int n : table)
        sum += n;
    // Each of a pixel's three colour bytes adds one to one of the 256 bins, so the bins sum to 3 x
    // 320 x 240 = 230400 whatever the picture shows.
    EXPECT_EQ(sum, 3ll * 320 * 240);
}

}  // namespace
