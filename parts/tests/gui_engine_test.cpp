#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "foundation/maths/m_rand.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/tests/sprite_gl_support.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/gui_engine.h"
#include "parts/tests/decoded_colours.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/part_sound_fixture.h"
#include "parts/tests/sprite_fixture.h"
#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"
#include "testing/test_surface.h"

namespace {

using namespace partsengine;

TEST(GUIEngineTest, NoiseTablesAreTheSeedZeroWords) {
    CGUIEngine first;
    CGUIEngine second;
    EXPECT_EQ(first.GetNoiseX(), second.GetNoiseX());
    EXPECT_EQ(first.GetNoiseY(), second.GetNoiseY());
    math::CMRand random;
    random.SetSeed(0);
    for (int i = 0; i < 2048; ++i) {
        const float expected = static_cast<float>(static_cast<double>(random.NextUInt()) / 4294967296.0);
        const float actual = i < 1024 ? first.GetNoiseX()[i] : first.GetNoiseY()[i - 1024];
        ASSERT_EQ(actual, expected) << i;
    }
}

TEST(GUIEngineTest, ShakeSamples) {
    CGUIEngine engine;
    const std::vector<float>& t = engine.GetNoiseX();
    CMotionDataIntList list;
    list.Add(CMotionDataInt(10, 0, 0, 100, ""));
    EXPECT_EQ(CGUIEngine::SampleShake(list, 0, t), static_cast<int>((t[1] - 0.5f) * 10.0f));
    EXPECT_EQ(CGUIEngine::SampleShake(list, 100, t), 0);
    // 32 and 33 fall into different 33-unit intervals: 33 starts at T[2].
    const float amplitude33 = list.GetValueAsFloat(33);
    EXPECT_EQ(CGUIEngine::SampleShake(list, 33, t), static_cast<int>((t[2] - 0.5f) * amplitude33));
    const float f = 32 * 0.030303031f;
    const float amplitude32 = list.GetValueAsFloat(32);
    EXPECT_EQ(CGUIEngine::SampleShake(list, 32, t),
              static_cast<int>(((1.0f - f) * (t[1] - t[0]) + t[0] - 0.5f) * amplitude32));
    CMotionDataIntList later;
    later.Add(CMotionDataInt(10, 0, 50, 100, ""));
    EXPECT_EQ(CGUIEngine::SampleShake(later, 49, t), 0);
}

TEST(GUIEngineTest, MotionControl) {
    CGUIEngine engine;
    // Nothing to play: the end time is 0 and the parts answer.
    engine.BeginEngineMotion();
    EXPECT_TRUE(engine.IsMotionOn());
    EXPECT_EQ(engine.GetMotionEndTime(), 0);
    EXPECT_FALSE(engine.IsEngineMotionPlaying());
    engine.AdvanceMotion(5, true);
    EXPECT_EQ(engine.GetMotionTime(), 15);
    engine.AddScreenShake(10, 4, 0, 200);
    engine.BeginEngineMotion();  // already playing: nothing changes
    EXPECT_EQ(engine.GetMotionTime(), 15);
    EXPECT_EQ(engine.GetMotionEndTime(), 0);
    engine.EndEngineMotion();
    EXPECT_FALSE(engine.IsMotionOn());

    // Stash twice while playing: the second does nothing; restore brings
    // back the first.
    engine.AddScreenShake(10, 4, 0, 200);
    engine.BeginEngineMotion();
    EXPECT_EQ(engine.GetMotionEndTime(), 200);
    engine.AdvanceMotion(30, false);
    EXPECT_TRUE(engine.IsEngineMotionPlaying());
    engine.StashEngineMotion(true);
    engine.StashEngineMotion(true);
    EXPECT_FALSE(engine.IsMotionOn());
    EXPECT_EQ(engine.GetMotionTime(), 0);
    engine.StashEngineMotion(false);
    EXPECT_TRUE(engine.IsMotionOn());
    EXPECT_EQ(engine.GetMotionTime(), 30);
    EXPECT_EQ(engine.GetMotionEndTime(), 200);
    engine.StashEngineMotion(false);  // restore while playing: nothing
    EXPECT_EQ(engine.GetMotionTime(), 30);
    engine.FinishEngineMotion();
    EXPECT_TRUE(engine.IsMotionOn());
}

// Cues on the real sound engine: each due cue starts its sound once.
class GUIEngineCueTest : public testsupport::PartSoundTest {};

TEST_F(GUIEngineCueTest, CuesPlayInOrderThroughTheFrameStep) {
    StartEngine({6, 7, 8});
    CGUIEngine engine;
    engine.AddSoundCue(7, 50);
    engine.AddSoundCue(8, 50);
    engine.AddSoundCue(6, 20);
    engine.BeginEngineMotion();
    EXPECT_EQ(engine.GetMotionEndTime(), 50);
    engine.SetEngineMotionStep(25, false);
    engine.Update(16, false, true);
    EXPECT_EQ(PlayingNumbers(), (std::vector<int>{6}));
    engine.Update(16, false, true);
    auto playing = PlayingNumbers();
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (std::vector<int>{6, 7, 8}));
    // Cues already played stay played: no channel starts again.
    engine.Update(16, false, true);
    EXPECT_EQ(PlayingNumbers().size(), 3u);
    EXPECT_EQ(engine.GetMotionTime(), 75);
    // Without motion the step leaves the time alone.
    engine.EndEngineMotion();
    engine.Update(16, false, true);
    EXPECT_EQ(engine.GetMotionTime(), 0);
}

TEST(GUIEngineTest, ReadersAndGettersGiveDefaults) {
    partstest::CGUIFixture views;
    CGUIEngine engine;
    engine.GetStack().Init(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(engine.GetMessageVariableType(0), 0);
    EXPECT_EQ(engine.GetMessageVariableInt(0), 0);
    EXPECT_EQ(engine.GetMessageVariableFloat(0), 0.0f);
    EXPECT_FALSE(engine.GetMessageVariableBool(0));
    EXPECT_EQ(engine.GetMessageVariableString(0), engine.GetMessages().GetEmptyText());
    engine.PopMessage();

    // A click on part 5 queues one message with three ints.
    CGUIComponent* part = engine.GetStack().Get(5);
    part->OnClick(nullptr, 8, 9, 1);
    part->OnFocusIn(nullptr);
    EXPECT_EQ(engine.GetMessageVariableType(0), CGUIMessageVariable::kInt);
    EXPECT_EQ(engine.GetMessageVariableInt(1), 9);
    EXPECT_EQ(engine.GetMessageVariableInt(3), 0);
    EXPECT_EQ(engine.GetMessageVariableInt(-1), 0);
    EXPECT_EQ(engine.GetMessageVariableString(-1), "");
    engine.PopMessage();
    EXPECT_EQ(engine.GetMessages().GetMessages().size(), 1u);
    EXPECT_EQ(engine.GetMessageVariableInt(0), 0);

    // Typed views: a kind nobody made answers null; a bad number null.
    EXPECT_EQ(engine.GetTypedView(0, kViewCheckBox), nullptr);
    CGUIView* check = engine.GetTypedView(6, kViewCheckBox);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetViewKind(), kViewCheckBox);
    EXPECT_EQ(engine.GetTypedView(6, kViewCheckBox), check);
    EXPECT_EQ(engine.GetTypedView(6, kViewButton), nullptr);

    // The latch count.
    engine.LatchInputState();
    engine.LatchInputState();
    EXPECT_EQ(engine.GetStack().GetInputLatchCount(), 2);
    EXPECT_TRUE(engine.GetStack().GetBase()->IsLatched());
    engine.GetStack().ResetInputState();
    EXPECT_TRUE(engine.GetStack().GetBase()->IsLatched());
    engine.GetStack().ResetInputState();
    EXPECT_FALSE(engine.GetStack().GetBase()->IsLatched());
    EXPECT_EQ(engine.GetStack().GetInputLatchCount(), 0);
    engine.Clear();
}

// ---- Start-up -------------------------------------------------------------------------

class GUIEngineInitTest : public partsengine::testsupport_parts::SpriteFixture {
protected:
    // The engine these tests make is the program's global one: it goes with
    // the test, so that no later test finds it in place of its own stack.
    void TearDown() override {
        partsengine::Destroy();
        SpriteFixture::TearDown();
    }

    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const std::string& text : m_boxes.RecordedTexts())
            out.push_back(platform::text::Utf8ToSjis(text));
        m_boxes.ClearRecorded();
        return out;
    }
    platform::dialog::CBoxRecorder m_boxes;
};

TEST_F(GUIEngineInitTest, EachMissingServiceShowsItsBox) {
    ASSERT_TRUE(Create());
    CGUIEngine* engine = GetEngine();
    ASSERT_NE(engine, nullptr);

    m_system.m_missing = {mainsystem::kIID_IKolm0Ini2};  // no start-up settings
    EXPECT_FALSE(engine->Init());
    EXPECT_EQ(Boxes(), std::vector<std::string>{common::SJ("フラットエンジンの初期化に失敗しました")});

    m_system.m_missing = {graph::kIID_IGraph};
    EXPECT_FALSE(engine->Init());
    EXPECT_EQ(Boxes(), std::vector<std::string>{common::SJ("グラフィックライブラリの初期化に失敗しました")});

    m_system.m_missing.clear();
    EXPECT_TRUE(engine->Init());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(engine->GetStack().GetBase(), nullptr);
    EXPECT_EQ(engine->GetActivityEngine().GetLooseFolder().substr(
                  engine->GetActivityEngine().GetLooseFolder().size() - 13),
              "Data\\Activity");

    // Without a surface factory nothing further is tried.
    surfacefactory::Destroy();
    EXPECT_FALSE(engine->Init());
    EXPECT_EQ(Boxes(), std::vector<std::string>{common::SJ("サーフェスファクトリの初期化に失敗しました")});
    surfacefactory::Create();

    // A new engine replaces the old one.
    ASSERT_TRUE(Create());
    EXPECT_NE(GetEngine(), nullptr);
    EXPECT_EQ(GetEngine()->GetStack().GetBase(), nullptr);
}

namespace thumbnail {

// A game window of a set size for the screen-size query.
class CSizedWindow final : public IMainWindow3 {
public:
    CSizedWindow(int width, int height) : m_width(width), m_height(height) {}
    platform::WindowHandle GetHWND() override { return platform::kNoWindow; }
    bool ResetWindowPosition() override { return true; }
    bool IsWindowActive() override { return true; }
    bool UpdateScreen() override { return false; }
    int GetInitialWidth() override { return m_width; }
    int GetInitialHeight() override { return m_height; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    void SetFreeResize(bool) override {}
    bool IsFreeResize() override { return false; }

private:
    int m_width;
    int m_height;
};

class ThumbnailTest : public partsengine::testsupport_parts::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        m_system.m_services[mainsystem::kIID_MainWindow2] = static_cast<IMainWindow2*>(&m_window);
        m_engine.GetSurfaceFactory().SetFactory(surfacefactory::GetSurfaceFactory());
        m_engine.GetGraph().SetGraph(graph::GetGraph());
    }
    void TearDown() override {
        m_engine.GetSurfaceFactory().SetFactory(nullptr);
        m_engine.GetGraph().SetGraph(nullptr);
        SpriteFixture::TearDown();
    }
    CSizedWindow m_window{64, 48};
    CGUIEngine m_engine;
};

TEST_F(ThumbnailTest, NothingToSaveAnswersTrueAndAFrameNotDrawnFalse) {
    const std::string name = m_folder.System() + "thumb.qnt";
    // Wider than the screen: nothing is saved, and that is no failure.
    EXPECT_TRUE(m_engine.SaveScreenThumbnail(name, 65));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("thumb.qnt")));
    // Divisors 0 and -3 act as 1: the whole screen is drawn, and here there
    // is no graphics engine to draw it, so the answer is false.
    EXPECT_FALSE(m_engine.SaveScreenThumbnail(name, 0));
    EXPECT_FALSE(m_engine.SaveScreenThumbnail(name, -3));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("thumb.qnt")));
    // The temporary sprites are gone again.
    EXPECT_EQ(Sprites().Find(1), nullptr);
    // No screen size: nothing to save.
    m_system.m_services.erase(mainsystem::kIID_MainWindow2);
    m_system.m_missing = {mainsystem::kIID_MainWindow2};
    EXPECT_TRUE(m_engine.SaveScreenThumbnail(name, 1));
}

// The same engine with a real graphics engine on a headless EGL context,
// whose one plug-in draws a textured pattern over the whole 64 x 48 screen.
class CGlScreen final : public graphtest::SpriteGlTest, public IDXPlugin {
public:
    bool Start(int width, int height) {
        StartEngine(0, width, height);
        if (!m_context->IsValid() || !m_engine)
            return false;
        auto* surface = new ::testsupport::CTestSurface(width, height, true, false);
        surface->Fill([](int x, int y) {
            return static_cast<std::uint32_t>(x * 3 + y * 5) << 16 |
                   static_cast<std::uint32_t>(x * y % 251) << 8 |
                   static_cast<std::uint32_t>((x + 7 * y) * 11 % 256);
        });
        m_texture = m_engine->CreateTexture();
        const bool made = m_texture->CreateFromSurface(surface, false);
        surface->Release();
        return made && m_engine->AddPlugin(this);
    }
    void Stop() {
        if (m_engine) {
            m_engine->RemovePlugin(this);
            if (m_texture)
                m_texture->Release();
        }
        StopEngine();
    }
    IGraphEngine* Engine() { return m_engine.get(); }
    void TestBody() override {}

    int AddRef() override { return 2; }
    int Release() override { return 1; }
    bool Build() override { return true; }
    bool NeedsDevice() override { return true; }
    void ReleaseResources() override {}
    bool Draw() override {
        DrawTexture(m_texture, 0, 0, m_texture->GetTextureWidth(), m_texture->GetTextureHeight());
        return !::testing::Test::HasFatalFailure();
    }

private:
    ITexture* m_texture = nullptr;
};

class ThumbnailGlTest : public ThumbnailTest {
protected:
    void SetUp() override {
        ThumbnailTest::SetUp();
        if (!m_screen.Start(64, 48))
            GTEST_SKIP() << "no EGL context on this machine";
        m_system.ServeCounted(mainsystem::kIID_IGraphEngine, m_screen.Engine());
    }
    void TearDown() override {
        m_system.m_countedServices.erase(mainsystem::kIID_IGraphEngine);
        m_screen.Stop();
        ThumbnailTest::TearDown();
    }
    // The colour bytes (blue, green, red) of a decoded file's pixels.
    std::vector<std::uint8_t> DecodedColours(const std::string& hostName, int& width, int& height) {
        return partstest::DecodedColours(m_folder.Read(hostName), width, height);
    }
    CGlScreen m_screen;
};

TEST_F(ThumbnailGlTest, HalfSizeIsTheAreaAverageOfTheDrawnFrame) {
    // The frame as the engine draws it, read back.
    std::unique_ptr<ISurface, void (*)(ISurface*)> frame(new ::testsupport::CTestSurface(64, 48, true, false),
                                                         [](ISurface* s) { s->Release(); });
    ASSERT_TRUE(m_screen.Engine()->DrawViewToSurface(frame.get()));
    ASSERT_TRUE(m_engine.SaveScreenThumbnail(m_folder.System("thumb.qnt"), 2));
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> saved = DecodedColours("thumb.qnt", width, height);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 24);
    std::vector<std::uint8_t> expected;
    bool varied = false;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += frame->GetPixelAddress(2 * x + dx, 2 * y + dy)[c];
                expected.push_back(static_cast<std::uint8_t>(sum / 4));
                varied = varied || sum % 4 != 0;
            }
        }
    }
    EXPECT_TRUE(varied);  // the pattern really averages, not just copies
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(Sprites().Find(1), nullptr);
}

TEST_F(ThumbnailGlTest, RelativeNameUnwritablePathAndKeptOldFile) {
    // A relative name is taken from the current folder, the game folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Host());
    const bool relative = m_engine.SaveScreenThumbnail("relative.qnt", 4);
    std::filesystem::current_path(before);
    EXPECT_TRUE(relative);
    EXPECT_TRUE(m_folder.Exists("relative.qnt"));

    // A folder that is not there cannot take the file.
    EXPECT_FALSE(m_engine.SaveScreenThumbnail(m_folder.System("missing\\thumb.qnt"), 2));
    EXPECT_FALSE(m_folder.Exists("missing"));

    // A write that fails part-way keeps the old file whole: the file-size
    // limit stops it, as a full disk would.
    ASSERT_TRUE(m_engine.SaveScreenThumbnail(m_folder.System("kept.qnt"), 8));
    const std::string old = m_folder.Read("kept.qnt");
    ASSERT_FALSE(old.empty());
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    small.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool rewritten = m_engine.SaveScreenThumbnail(m_folder.System("kept.qnt"), 2);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(rewritten);
    EXPECT_EQ(m_folder.Read("kept.qnt"), old);
}

}  // namespace thumbnail

}  // namespace
