/*
 * Exercises a single CSealEngine: its clock, suspending and resuming, render modes, saved state
 * and error reporting. MakeEngine builds engines on the fixture's fake system and shared managers,
 * FillScene gives one something visible to draw, and Save and Load carry its state as bytes. What
 * was drawn is read from the fake device's log, what was reported from m_recorder. Init and the
 * tests change process-wide globals, so TearDown puts these back once m_scene is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/scene/tests/engine_fakes.h"
#include "engine3d/scene/tests/scene_view_fixture.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/system/processor_features.h"
#include "foundation/text/sjis_literal.h"

namespace {

using scenetest::Bytes;
using sealengine::CInstance;
using sealengine::CSealEngine;

class SealEngineTest : public scenetest::SceneViewFixture {
protected:
    void SetUp() override {
        SceneViewFixture::SetUp();
        // Must come before MakeEngine, since Init fails without a timer. The cast makes the stored
        // pointer the ITimer one, which is what a lookup by this id has to give.
        m_system.interfaces.push_back({mainsystem::kIID_ITimer, static_cast<ITimer*>(&m_timer)});
        m_supplier.system = &m_system;
        m_scene = MakeEngine();
    }
    void TearDown() override {
        // The engine goes first: Init was given raw pointers to the graph engine, shaders and
        // manager, which the base fixture owns.
        m_scene.reset();
        SceneViewFixture::TearDown();
        // The engines' Init made this the window thread: later tests expect none.
        sealengine::g_mainThreadId = std::thread::id();
        sealengine::g_showErrorsAtOnce = true;
        sealengine::g_isSSESupported = common::IsSSESupported;
    }
    // Uses EXPECT because ASSERT only works in functions that return void. After a failed Init the
    // engine is therefore still returned and the test runs on.
    std::unique_ptr<CSealEngine> MakeEngine() {
        auto engine = std::make_unique<CSealEngine>(&m_workers, nullptr);
        EXPECT_TRUE(engine->Init(&m_supplier, m_engine.get(), m_shaders.get(), m_manager.get()));
        engine->SetThreadLoading(false);
        return engine;
    }
    // A box and a background image, shown at 320 x 240.
    void FillScene(CSealEngine& engine) {
        sealengine::CSealModel& model = engine.GetModel();
        model.m_viewport[2] = 320;
        model.m_viewport[3] = 240;
        model.m_projection.Setup(320, 240, 10, 400, 45);
        CInstance* box = model.m_instances.GetInstance(model.m_instances.Add(&model.m_ground));
        box->SetType(1);
        // Set before Load, so that the box is complete when Load returns.
        box->SetBackground(false);
        ASSERT_TRUE(box->Load("Box"));
        model.m_backCGs.SetName(0, "sky");
        // The camera looks along +z, so the origin lies at depth 120, between the near distance 10
        // and the far distance 400.
        model.m_camera.m_z = -120;
        // Comes last, as leaving mode 0 creates the view. A failed ASSERT below leaves only
        // FillScene, not the test that called it.
        engine.SetRenderMode(1);
        ASSERT_NE(engine.GetView(), nullptr);
    }
    static Bytes Save(const CSealEngine& engine) {
        fileimage::CFileImageMaker maker;
        EXPECT_TRUE(engine.SaveState(maker));
        return maker.GetVector();
    }
    static bool Load(CSealEngine& engine, const Bytes& bytes) {
        fileimage::CFileImageAnalyser analyser(bytes);
        return engine.LoadState(analyser);
    }
    // Counts the log lines from index from onwards that start with DrawPrimitive. Calling rfind
    // with position 0 is a prefix test, so longer names with that beginning count too.
    std::size_t Draws(std::size_t from) const {
        return static_cast<std::size_t>(
            std::count_if(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(),
                          [](const std::string& line) { return line.rfind("DrawPrimitive", 0) == 0; }));
    }

    scenetest::FakeTimer m_timer;
    scenetest::FakeMainSystem m_system;
    scenetest::FakeSupplier m_supplier;
    std::unique_ptr<CSealEngine> m_scene;
};

TEST_F(SealEngineTest, ModelStepFollowsTheClock) {
    struct Case {
        std::uint32_t advance;
        int step;
    };
    // First step after Init 1; 250 ms later 100; the same millisecond 1; 40 ms
    // 40; a clock that goes back 100.
    const Case cases[] = {{0, 1}, {250, 100}, {0, 1}, {40, 40}, {static_cast<std::uint32_t>(-30), 100}};
    // The cases build on one another: counted from the start, the clock stands at 0, 250, 250, 290
    // and 260. The step is held between 1 and 100, so 250 gives 100 and 0 gives 1. As an unsigned
    // number -30 is 2^32 - 30, and adding it wraps round to 30 less.
    for (const Case& c : cases) {
        m_timer.now += c.advance;
        EXPECT_TRUE(m_scene->BuildModel());
        EXPECT_EQ(m_scene->GetTimer().GetStep(), c.step) << c.advance;
    }
    // Resume and a loaded state start again at 1.
    ASSERT_TRUE(m_scene->Suspend());
    ASSERT_TRUE(m_scene->Resume());
    // A timer that had carried on would give a step of 70 here, so the 1 shows a fresh start.
    m_timer.now += 70;
    m_scene->BuildModel();
    EXPECT_EQ(m_scene->GetTimer().GetStep(), 1);
    ASSERT_TRUE(Load(*m_scene, Save(*m_scene)));
    m_timer.now += 70;
    m_scene->BuildModel();
    EXPECT_EQ(m_scene->GetTimer().GetStep(), 1);
}

TEST_F(SealEngineTest, InitNeedsTheMainSystemsTimer) {
    // This system offers no timer, and further down there is no system either. Both calls use one
    // engine, so a failed Init must leave it fit to be called again.
    scenetest::FakeMainSystem bare;
    scenetest::FakeSupplier supplier;
    supplier.system = &bare;
    CSealEngine engine(&m_workers, nullptr);
    EXPECT_FALSE(engine.Init(&supplier, m_engine.get(), m_shaders.get(), m_manager.get()));
    supplier.system = nullptr;
    EXPECT_FALSE(engine.Init(&supplier, m_engine.get(), m_shaders.get(), m_manager.get()));
}

TEST_F(SealEngineTest, SuspendAndResumeAreRefusedWhileLoading) {
    FillScene(*m_scene);
    sealengine::CSealModel& model = m_scene->GetModel();
    // With the gate closed the background load cannot finish, so IsLoading is sure to be true when
    // Suspend is tried.
    CloseGate();
    CInstance* late = model.m_instances.GetInstance(model.m_instances.Add(&model.m_ground));
    late->SetBackground(true);
    late->SetType(1);
    ASSERT_TRUE(late->Load("Box"));
    ASSERT_TRUE(m_scene->IsLoading());
    // A refused Suspend must change nothing: the view stays and the engine does not count as
    // suspended.
    EXPECT_FALSE(m_scene->Suspend());
    EXPECT_NE(m_scene->GetView(), nullptr);
    EXPECT_FALSE(m_scene->IsSuspended());
    OpenGate();
    m_workers.WaitIdle();
    // Once the workers are idle, one build and one draw are run before loading is expected to be
    // over.
    ASSERT_TRUE(m_scene->BuildView());
    ASSERT_TRUE(m_scene->DrawView());
    ASSERT_FALSE(m_scene->IsLoading());
    ASSERT_TRUE(m_scene->Suspend());
    EXPECT_EQ(m_scene->GetView(), nullptr);
    // Suspended: building and drawing do nothing and succeed.
    const std::size_t before = m_state->log.size();
    EXPECT_TRUE(m_scene->BuildView());
    EXPECT_TRUE(m_scene->DrawView());
    EXPECT_EQ(Draws(before), 0u);

    CloseGate();
    CInstance* later = model.m_instances.GetInstance(model.m_instances.Add(&model.m_ground));
    later->SetBackground(true);
    later->SetType(1);
    ASSERT_TRUE(later->Load("Box"));
    EXPECT_FALSE(m_scene->Resume());
    EXPECT_TRUE(m_scene->IsSuspended());
    OpenGate();
    m_workers.WaitIdle();
    const std::vector<std::string> boxes = m_recorder.RecordedTexts();
    // Guards the index size() - 2 below, which would wrap round on a shorter list. The refused
    // Suspend and Resume left the last two boxes, in that order.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_NE(boxes[boxes.size() - 2].find("スレッドローディング中はサスペンドできません"),
              std::string::npos);
    EXPECT_NE(boxes.back().find("スレッドローディング中はレジュームできません"), std::string::npos);
    ASSERT_TRUE(m_scene->Resume());
    EXPECT_NE(m_scene->GetView(), nullptr);
}

TEST_F(SealEngineTest, ResumeWithRenderModeZeroMakesNoView) {
    // A new engine is in render mode 0, so there is no view to bring back.
    ASSERT_TRUE(m_scene->Suspend());
    ASSERT_TRUE(m_scene->Resume());
    EXPECT_EQ(m_scene->GetView(), nullptr);
    EXPECT_FALSE(m_scene->IsSuspended());
    // Render mode set while suspended makes the view only on resume.
    ASSERT_TRUE(m_scene->Suspend());
    m_scene->SetRenderMode(1);
    EXPECT_EQ(m_scene->GetView(), nullptr);
    ASSERT_TRUE(m_scene->Resume());
    EXPECT_NE(m_scene->GetView(), nullptr);
    m_scene->SetRenderMode(0);
    EXPECT_EQ(m_scene->GetView(), nullptr);
}

TEST_F(SealEngineTest, StateLoadsIntoANewEngineDrawsAlikeAndSavesTheSameBytes) {
    FillScene(*m_scene);
    m_scene->GetModel().m_camera.m_angleY = 30;
    ASSERT_TRUE(m_scene->BuildModel());
    ASSERT_TRUE(m_scene->BuildView());
    // Measured after BuildView, so that only the calls made by DrawView are counted.
    std::size_t from = m_state->log.size();
    ASSERT_TRUE(m_scene->DrawView());
    const std::size_t savedDraws = Draws(from);
    // Without this, two engines that draw nothing would pass as drawing alike.
    ASSERT_GT(savedDraws, 0u);
    const Bytes image = Save(*m_scene);

    std::unique_ptr<CSealEngine> copy = MakeEngine();
    ASSERT_TRUE(Load(*copy, image));
    // Nobody called SetRenderMode on the copy; its view comes from the mode 1 in the saved state.
    // It is then drawn without a BuildModel or BuildView of its own.
    ASSERT_NE(copy->GetView(), nullptr);
    EXPECT_EQ(Save(*copy), image);
    from = m_state->log.size();
    ASSERT_TRUE(copy->DrawView());
    EXPECT_EQ(Draws(from), savedDraws);
    copy.reset();
}

TEST_F(SealEngineTest, DamagedImagesFail) {
    const Bytes image = Save(*m_scene);
    ASSERT_GE(image.size(), 6u);
    // Version 1 is refused before the model block is read.
    Bytes versionOne = image;
    versionOne[0] = 1;
    // The image was saved before this change, so a 9 that survives the failed load shows that the
    // camera was not read.
    m_scene->GetModel().m_camera.m_x = 9;
    EXPECT_FALSE(Load(*m_scene, versionOne));
    EXPECT_FLOAT_EQ(m_scene->GetModel().m_camera.m_x, 9.0f);
    // Every truncation fails.
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        // A new engine for each cut, since a load that breaks off part way may leave some values
        // behind. The cuts run from no bytes to one byte short of the whole.
        std::unique_ptr<CSealEngine> engine = MakeEngine();
        EXPECT_FALSE(Load(*engine, Bytes(image.begin(), image.begin() + static_cast<long>(cut)))) << cut;
    }
    // The instance list's slot count (right after the version) of -1 and of
    // 2^31 - 1 fails without reserving for it.
    for (std::uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        Bytes hostile = image;
        // Writes the count low byte first into bytes 4 to 7, so 0x7FFFFFFF becomes FF FF FF 7F.
        for (int i = 0; i < 4; ++i)
            hostile[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(count >> (8 * i));
        std::unique_ptr<CSealEngine> engine = MakeEngine();
        EXPECT_FALSE(Load(*engine, hostile)) << count;
    }
    // A thread-loading byte of 2 reads as false.
    Bytes two = image;
    two[two.size() - 2] = 2;
    // Set to true first, so that the false below can only come from the load.
    m_scene->SetThreadLoading(true);
    ASSERT_TRUE(Load(*m_scene, two));
    EXPECT_FALSE(m_scene->GetThreadLoading());
    Bytes one = image;
    one[one.size() - 2] = 1;
    ASSERT_TRUE(Load(*m_scene, one));
    EXPECT_TRUE(m_scene->GetThreadLoading());
}

TEST_F(SealEngineTest, ErrorsOfAModelStepAreShownTogetherAtItsEnd) {
    const std::size_t before = m_recorder.RecordedTexts().size();
    sealengine::g_showErrorsAtOnce = true;
    // The step's own failure report and anything the worker queued come out
    // in one box at the end of the step.
    sealengine::ReportEngineError("first");
    ASSERT_EQ(m_recorder.RecordedTexts().size(), before + 1);
    {
        // The inner block ends the lock before BuildModel, which empties this queue.
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        sealengine::g_errorQueue.push_back("queued one");
        sealengine::g_errorQueue.push_back("queued two");
    }
    ASSERT_TRUE(m_scene->BuildModel());
    ASSERT_EQ(m_recorder.RecordedTexts().size(), before + 2);
    // In the joined text each queued message ends with a newline; a message shown at once has
    // none.
    EXPECT_EQ(m_recorder.RecordedTexts().back(), "queued one\nqueued two\n");
    // The step must leave the flag as it was, or later errors would wait in the queue instead of
    // appearing.
    EXPECT_TRUE(sealengine::g_showErrorsAtOnce);
}

TEST_F(SealEngineTest, MissingSSEIsQueuedUntilTheFirstStepThenShownAtOnce) {
    const std::string warning = "SSE命令が使えない環境では正しく動作しない可能性があります";
    // The processor check is a replaceable function, so this plays a machine without SSE. TearDown
    // restores the real one.
    sealengine::g_isSSESupported = [] { return false; };
    // The program's first Init: no window thread is known yet.
    sealengine::g_mainThreadId = std::thread::id();
    const std::size_t before = m_recorder.RecordedTexts().size();
    std::unique_ptr<CSealEngine> first = MakeEngine();
    EXPECT_EQ(m_recorder.RecordedTexts().size(), before);
    ASSERT_TRUE(first->BuildModel());
    ASSERT_EQ(m_recorder.RecordedTexts().size(), before + 1);
    EXPECT_EQ(m_recorder.RecordedTexts().back(), warning + "\n");
    // A later Init runs on the known window thread and shows it at once.
    std::unique_ptr<CSealEngine> second = MakeEngine();
    ASSERT_EQ(m_recorder.RecordedTexts().size(), before + 2);
    // No newline at the end: this text did not pass through the queue.
    EXPECT_EQ(m_recorder.RecordedTexts().back(), warning);
}

}  // namespace
