#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "main_system/debug_plugin.h"
#include "platform/audio/audio_buffer.h"
#include "platform/dialog/box_recorder.h"
#include "platform/dialog/modal_dialog.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "sound/direct_sound_buffer.h"
#include "sound/kiwi_sound_engine.h"
#include "sound/tests/engine_fixture.h"
#include "sound/trel_sound.h"
#include "testing/golden_image.h"
#include "testing/time_scale.h"
#include "tools/inspector_kit/split_window.h"
#include "tools/inspector_kit/split_window_border.h"
#include "tools/sound_inspector/dp_sound_system.h"
#include "tools/sound_inspector/pane_drawing.h"
#include "tools/sound_inspector/sound_settings.h"

namespace {

namespace pw = platform::window;
namespace msg = pw::msg;
using dpsound::CSoundData;
using dpsound::CSoundListWindow;

std::uint64_t g_now = 1000;
std::uint64_t TestClock() {
    return g_now;
}

void Pump() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

pw::LParam At(int x, int y) {
    return static_cast<pw::LParam>(x | y << 16);
}

// Caption cells start at 15; each caption is 8 pixels a Shift-JIS byte.
constexpr int kStateLeft = 15 + 8 * (14 + 12 + 20);  // "　状態　" spans 383 .. 447
constexpr int kVolumeLeft = kStateLeft + 8 * 8;
// One notch towards the user: three lines further down.
constexpr pw::WParam kWheelDown = static_cast<pw::WParam>(static_cast<std::uint16_t>(-120)) << 16;

// Both banks over the engine fixture: music 3 and effects 7 (group 12 below
// 2, volume 100) and 8 (group 2, volume 50), with the group table
// 12 -> 2 -> 0.
class SoundInspectorTest : public testsupport::SoundEngineTest {
protected:
    void SetUp() override {
        SoundEngineTest::SetUp();
        m_config = m_folder.Host("config");
        std::filesystem::create_directories(m_config);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldConfig = old, m_hadConfig = true;
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
    }
    void TearDown() override {
        dpsound::Destroy();
        dpsound::FailNextPanePartsForTests(0, 0);
        Pump();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        if (m_hadConfig)
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        SoundEngineTest::TearDown();
    }

    // `effectLoops`: effect 7's loop count (0 loops without end).
    void StartEngine(int masterParent = 0, std::uint32_t effectLoops = 1) {
        std::vector<std::vector<std::uint32_t>> wai(7, {1, 0, 0xFFFFFFFFu, 100});
        wai.push_back({effectLoops, 0, 12, 100});
        wai.push_back({1, 0, 2, 50});
        WriteWai(wai);
        WriteArchive("gameWA.qpk", {{"00007", Wav(44100)}, {"00008", Wav(4410)}});
        WriteArchive("gameBA.qpk", {{"00003", Wav(44100)}});
        std::string rows;
        const int parents[13] = {masterParent, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, 2};
        for (int group = 0; group < 13; ++group)
            rows += std::to_string(group) + ", " + std::to_string(parents[group]) + " ; ";
        testsupport::CEXCompiledWriter writer;
        ASSERT_TRUE(writer.AddSource(platform::text::Utf8ToSjis(
            "Ｅ＿ＳＥボリューム計算 ( key int 番号, int 親サウンドグループ番号 ) { " + rows + "}\n")));
        ASSERT_TRUE(writer.Save(m_folder.Host("game.ex")));
        ASSERT_TRUE(mainex::LoadMainEX(&m_system));
        ASSERT_TRUE(kiwi::Create());
    }
    // Music on BGM channel 1 (prepared), effect 7 playing on wave channel 3,
    // effect 8 prepared on channel 4.
    void StartChannels() {
        ASSERT_TRUE(kiwi::PrepareBGM(1, 3));
        ASSERT_TRUE(kiwi::PrepareWave(3, 7));
        ASSERT_TRUE(kiwi::PlayWave(3));
        ASSERT_TRUE(kiwi::PrepareWave(4, 8));
    }

    // Waits (really) until the play thread of wave channel n has started
    // the device's buffer, which it does after taking its start time from
    // the timer; the bound only ends a failure.
    static void WaitUntilStarted(int n) {
        const platform::audio::CAudioBuffer* device =
            static_cast<kiwi::CDirectSoundBuffer*>(kiwi::GetWaveBank()->GetChannel(n, false)->GetBuffer())
                ->GetDeviceBuffer();
        ASSERT_NE(device, nullptr);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(20 * testsupport::TestTimeScale());
        while (!(device->GetStatus() & platform::audio::CAudioBuffer::kStatusPlaying)) {
            ASSERT_LT(std::chrono::steady_clock::now(), until)
                << "channel " << n << "'s buffer never started";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    dpsound::CMainWindow* Open() {
        if (!dpsound::GetPlugin())
            dpsound::Create(0);
        dpsound::GetPlugin()->OpenWindow();
        return dpsound::GetPlugin()->GetMainWindow();
    }
    dpsound::CMainWindow* Frame() { return dpsound::GetPlugin()->GetMainWindow(); }
    CSoundListWindow* List() { return Frame()->GetListWindow(); }
    dpsound::COptionWindow* Volume() { return Frame()->GetOptionWindow(); }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            pw::SendMessage(Frame()->GetHandle(), msg::kTimer, dpsound::CMainWindow::kTimerId, 0);
    }
    void Click(platform::WindowHandle window, int x, int y) {
        pw::SendMessage(window, msg::kMouseMove, 0, At(x, y));
        pw::SendMessage(window, msg::kLButtonDown, pw::kButtonLeft, At(x, y));
        Tick();
        pw::SendMessage(window, msg::kLButtonUp, 0, At(x, y));
    }
    // The channels of the shown rows, in list order.
    std::vector<int> ShownChannels() {
        std::vector<int> channels;
        const auto& rows = List()->GetListRows();
        for (std::size_t i = 0; i < List()->GetLineTexts().size(); ++i)
            channels.push_back(rows[i].m_channel);
        return channels;
    }
    static int Range(platform::WindowHandle window, int bar) {
        pw::ScrollInfo info;
        pw::GetScrollInfo(window, bar, info);
        return info.max + 1;
    }

    std::string m_config;
    std::string m_oldConfig;
    bool m_hadConfig = false;
};

TEST_F(SoundInspectorTest, CaptionsSortTheRowsAndRangesCountThem) {
    StartEngine();
    StartChannels();
    ASSERT_NE(Open(), nullptr);
    const platform::WindowHandle list = List()->GetHandle();
    Tick();
    EXPECT_EQ(ShownChannels(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Range(list, pw::kScrollBarVertical), 4);
    EXPECT_EQ(Range(list, pw::kScrollBarHorizontal), 528);

    struct Step {
        int x;
        int mode;
        std::vector<int> channels;
    };
    // Stopped first, then playing first, then by volume ascending (the BGM
    // rows stay ahead of the wave rows in every order).
    const Step steps[] = {
        {kStateLeft + 1, 3, {1, 4, 3}}, {kStateLeft + 40, 10, {1, 3, 4}}, {kVolumeLeft + 4, 4, {1, 4, 3}}};
    for (const Step& step : steps) {
        Click(list, step.x, 10);
        Tick();
        EXPECT_EQ(List()->GetSortMode(), step.mode);
        EXPECT_EQ(ShownChannels(), step.channels) << "mode " << step.mode;
    }
    // A click on a line selects it; one below the last line keeps it.
    Click(list, 100, 24 + 15 + 16 * 2 + 1);
    EXPECT_EQ(List()->GetSelectedLine(), 2);
    Click(list, 100, 24 + 15 + 16 * 3 + 1);
    EXPECT_EQ(List()->GetSelectedLine(), 2);
    EXPECT_EQ(List()->GetSortMode(), 4);

    // Hits are strict at both edges of a caption and end at the strip.
    const dpsound::CListHeader& header = List()->GetHeader();
    EXPECT_EQ(header.HitTest(0, kStateLeft, 10), -1);
    EXPECT_EQ(header.HitTest(0, kStateLeft + 1, 10), 3);
    EXPECT_EQ(header.HitTest(0, kVolumeLeft - 1, 10), 3);
    EXPECT_EQ(header.HitTest(0, kVolumeLeft, 10), -1);
    EXPECT_EQ(header.HitTest(0, kStateLeft + 1, 24), -1);
    EXPECT_EQ(header.HitTest(100, kStateLeft - 99, 23), 3);
}

TEST_F(SoundInspectorTest, SnapshotOnEverySecondRefreshAndNothingChanges) {
    StartEngine();
    StartChannels();
    ASSERT_NE(Open(), nullptr);
    auto channels = [](kiwi::CTrelSound* bank) {
        std::vector<int> numbers;
        bank->GetChannelNumbers(numbers);
        return numbers;
    };
    const std::vector<int> bgm = channels(kiwi::GetBGMBank());
    const std::vector<int> wave = channels(kiwi::GetWaveBank());
    dpsound::CSoundEngine reference;
    std::vector<CSoundData> bgmBefore, waveBefore;
    reference.TakeChannelNumbers();
    reference.BuildRows(bgmBefore, waveBefore);

    const int before = List()->GetSnapshotCount();
    Tick(100);
    EXPECT_EQ(List()->GetSnapshotCount() - before, 50);

    EXPECT_EQ(channels(kiwi::GetBGMBank()), bgm);
    EXPECT_EQ(channels(kiwi::GetWaveBank()), wave);
    std::vector<CSoundData> bgmAfter, waveAfter;
    reference.TakeChannelNumbers();
    reference.BuildRows(bgmAfter, waveAfter);
    ASSERT_EQ(waveAfter.size(), waveBefore.size());
    for (std::size_t i = 0; i < waveAfter.size(); ++i) {
        EXPECT_EQ(waveAfter[i].m_dataNumber, waveBefore[i].m_dataNumber);
        EXPECT_EQ(waveAfter[i].m_volume, waveBefore[i].m_volume);
    }
    ASSERT_EQ(bgmAfter.size(), 1u);
    EXPECT_EQ(bgmAfter[0].m_dataNumber, 3);
}

TEST_F(SoundInspectorTest, KindFilterHidesRowsButTheRangeCountsThem) {
    StartEngine();
    StartChannels();
    ASSERT_NE(Open(), nullptr);
    dpsound::CListItem filter;
    filter.m_show[2] = false;
    List()->SetShownKinds(filter);
    Tick(2);
    // Channel 4 holds a sound effect (kind 2); channel 3's group 12 lies
    // below group 2 as well.
    EXPECT_EQ(ShownChannels(), (std::vector<int>{1}));
    EXPECT_EQ(Range(List()->GetHandle(), pw::kScrollBarVertical), 4);
}

TEST_F(SoundInspectorTest, EmptyBanksGiveEmptyPanes) {
    StartEngine();
    ASSERT_NE(Open(), nullptr);
    Tick(2);
    EXPECT_TRUE(List()->GetLineTexts().empty());
    EXPECT_EQ(Range(List()->GetHandle(), pw::kScrollBarVertical), 1);
    EXPECT_TRUE(Volume()->GetLines().empty());
    EXPECT_EQ(Volume()->GetVerticalRange(), 1);
}

// The stored settings: the seven values are read in order into one
// buffer that starts at 1 and that a missing value leaves unchanged; a kind is
// shown when the buffer holds exactly 1 after its value was read.
TEST_F(SoundInspectorTest, AMissingKindFlagRepeatsTheValueReadBeforeIt) {
    struct Case {
        std::vector<std::pair<std::string, std::int32_t>> stored;
        std::array<bool, 7> shown;
    };
    const Case cases[] = {
        // No key: every kind shown.
        {{}, {true, true, true, true, true, true, true}},
        // Only "ShowsMaster" = 0 hides all seven.
        {{{"ShowsMaster", 0}}, {false, false, false, false, false, false, false}},
        // Missing values before the first stored one keep the starting 1.
        {{{"ShowsSE", 0}, {"ShowsEtc", 0}}, {true, true, false, false, false, false, false}},
        {{{"ShowsSE", 0}, {"ShowsVoice", 1}}, {true, true, false, true, true, true, true}},
        // Only exactly 1 shows: a 2 hides its kind and the missing ones after it.
        {{{"ShowsBGM", 2}}, {true, false, false, false, false, false, false}},
        // All seven stored: each stands for itself.
        {{{"ShowsMaster", 1},
          {"ShowsBGM", 0},
          {"ShowsSE", 1},
          {"ShowsVoice", 0},
          {"ShowsGimicSE", 1},
          {"ShowsBackVoice", 0},
          {"ShowsEtc", 1}},
         {true, false, true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_config);
        if (!c.stored.empty()) {
            ASSERT_TRUE(dpsound::WriteStoredValues(dpsound::kRegistryKey, c.stored));
        }
        CSoundListWindow list("DPSoundListWindowFilterCase", {}, dpsound::kRegistryKey);
        list.LoadShownKinds();
        EXPECT_EQ(list.GetShownKinds().m_show, c.shown);
    }
}

TEST_F(SoundInspectorTest, SelectionIsAScreenLineAndTheChainFollowsIt) {
    StartEngine();
    StartChannels();
    for (int channel = 10; channel < 40; ++channel)
        ASSERT_TRUE(kiwi::PrepareWave(channel, 8));
    ASSERT_NE(Open(), nullptr);
    const platform::WindowHandle list = List()->GetHandle();
    Tick();
    // Line 1 is channel 3: its chain runs 0 × 2 × 12.
    Click(list, 100, 24 + 15 + 16 + 3);
    Tick();
    EXPECT_EQ(List()->GetSelectedLine(), 1);
    ASSERT_EQ(Volume()->GetLines().size(), 3u);
    EXPECT_EQ(Volume()->GetLines()[0], common::SJ("[ボリューム計算]"));
    EXPECT_EQ(Volume()->GetLines()[2],
              common::SJ("マスター音源(0)　×　サウンド音源(2)　×　外部定義音源(12)"));

    // Scrolled, the same screen line shows another row, and the chain is
    // that row's.
    pw::SendMessage(list, pw::msg::kVScroll, pw::scroll::kLineDown, 0);
    Tick();
    EXPECT_EQ(List()->GetVerticalPos(), 1);
    EXPECT_EQ(List()->GetSelectedLine(), 1);
    const auto& rows = List()->GetListRows();
    EXPECT_EQ(Volume()->GetLines()[2], dpsound::FormatGroupChain(rows[2].m_groupChain));
    EXPECT_EQ(rows[2].m_channel, 4);

    // The wheel over the volume pane leaves the list still.
    const int position = List()->GetVerticalPos();
    pw::SendMessage(Volume()->GetHandle(), msg::kMouseMove, 0, At(10, 10));
    pw::SendMessage(list, msg::kMouseLeave, 0, 0);
    pw::SendMessage(Frame()->GetHandle(), msg::kMouseWheel, kWheelDown, 0);
    EXPECT_EQ(List()->GetVerticalPos(), position);
    pw::SendMessage(list, msg::kMouseMove, 0, At(10, 40));
    pw::SendMessage(Frame()->GetHandle(), msg::kMouseWheel, kWheelDown, 0);
    EXPECT_EQ(List()->GetVerticalPos(), position + 3);
}

TEST_F(SoundInspectorTest, VolumePaneRowsAndWidths) {
    StartEngine(-1);
    StartChannels();
    ASSERT_NE(Open(), nullptr);
    Tick();
    // A BGM row with the master's parent at −1: the master twice.
    EXPECT_EQ(List()->GetListRows()[0].m_groupChain, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(Volume()->GetLines()[2], dpsound::FormatGroupChain({1, 0, 0}));

    CSoundData row;
    row.m_groupChain = {1000, 2, 0};
    ASSERT_EQ(dpsound::FormatGroupChain(row.m_groupChain).size(), 60u);
    ASSERT_TRUE(Volume()->Update({row}, 0));
    EXPECT_EQ(Volume()->GetHorizontalRange(), 512);
    EXPECT_EQ(Volume()->GetVerticalRange(), 4);
    // An index past the rows gives a blank pane.
    ASSERT_TRUE(Volume()->Update({row}, 1));
    EXPECT_TRUE(Volume()->GetLines().empty());
    EXPECT_EQ(Volume()->GetVerticalRange(), 1);
}

TEST_F(SoundInspectorTest, FramePlacementIsKeptBetweenWindows) {
    StartEngine();
    ASSERT_NE(Open(), nullptr);
    pw::Rect normal;
    ASSERT_TRUE(pw::GetWindowPlacement(Frame()->GetHandle(), normal));
    EXPECT_EQ(normal.left, 100);
    EXPECT_EQ(normal.top, 100);
    EXPECT_EQ(normal.right - normal.left, 800);
    EXPECT_EQ(normal.bottom - normal.top, 600);
    pw::Rect top, bottom;
    CSoundListWindow::GetNormalRect(List()->GetHandle(), top);
    CSoundListWindow::GetNormalRect(Volume()->GetHandle(), bottom);
    EXPECT_EQ(top.top, 0);
    EXPECT_GT(bottom.top, top.bottom);

    // A resize lays out and refreshes at once.
    const int snapshots = List()->GetSnapshotCount();
    ASSERT_TRUE(pw::MoveWindow(Frame()->GetHandle(), 40, 50, 700, 500));
    pw::Rect client, listRect;
    pw::GetClientRect(Frame()->GetHandle(), client);
    CSoundListWindow::GetNormalRect(List()->GetHandle(), listRect);
    EXPECT_EQ(listRect.right - listRect.left, client.right);
    EXPECT_GT(List()->GetSnapshotCount(), snapshots);

    // Sort mode and filter: the mode starts again, the filter is kept.
    Click(List()->GetHandle(), kStateLeft + 1, 10);
    EXPECT_EQ(List()->GetSortMode(), 3);
    dpsound::CListItem filter;
    filter.m_show[4] = false;
    List()->SetShownKinds(filter);

    // Opening again closes the open frame first, saving it.
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(pw::GetWindowPlacement(Frame()->GetHandle(), normal));
    EXPECT_EQ(normal.left, 40);
    EXPECT_EQ(normal.right - normal.left, 700);
    EXPECT_EQ(List()->GetSortMode(), 0);
    EXPECT_EQ(List()->GetShownKinds(), filter);

    // 40208 closes the frame; the next open finds the same placement.
    const platform::WindowHandle old = Frame()->GetHandle();
    pw::SendMessage(old, msg::kCommand, dpsound::CMainWindow::kCommandExit, 0);
    EXPECT_FALSE(pw::IsWindow(old));
    EXPECT_EQ(Frame()->GetHandle(), platform::kNoWindow);
    EXPECT_EQ(dpsound::ReadStoredValue(dpsound::kRegistryKey, "CMainWindowWindowPosY", 0), 50);
    EXPECT_EQ(dpsound::ReadStoredValue(dpsound::kRegistryKey, "ShowsGimicSE", 7), 0);
    EXPECT_EQ(dpsound::ReadStoredValue(dpsound::kRegistryKey, "ShowsEtc", 7), 1);
    EXPECT_NE(dpsound::ReadStoredValue(dpsound::kRegistryKey, "CSoundListWindowwWindowWidth", -1), -1);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(pw::GetWindowPlacement(Frame()->GetHandle(), normal));
    EXPECT_EQ(normal.top, 50);
    EXPECT_TRUE(dpsound::GetPlugin()->CloseFrame());
    EXPECT_FALSE(dpsound::GetPlugin()->CloseFrame());
}

TEST_F(SoundInspectorTest, KindDialogTakesOkAndIgnoresCancel) {
    StartEngine();
    StartChannels();
    ASSERT_NE(Open(), nullptr);
    platform::dialog::CBoxRecorder boxes;
    boxes.QueueAnswer(40175);  // "効果音"
    boxes.QueueAnswer(platform::dialog::kCommandOk);
    pw::SendMessage(Frame()->GetHandle(), msg::kCommand, dpsound::CMainWindow::kCommandShownKinds, 0);
    dpsound::CListItem expected;
    expected.m_show[2] = false;
    EXPECT_EQ(List()->GetShownKinds(), expected);
    Tick(2);
    EXPECT_EQ(ShownChannels(), (std::vector<int>{1}));

    boxes.QueueAnswer(40174);
    boxes.QueueAnswer(platform::dialog::kCommandCancel);
    pw::SendMessage(Frame()->GetHandle(), msg::kCommand, dpsound::CMainWindow::kCommandShownKinds, 0);
    EXPECT_EQ(List()->GetShownKinds(), expected);
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].kind, platform::dialog::BoxRecord::Kind::kDialog);
}

TEST_F(SoundInspectorTest, BrokenPaneClosesTheFrameAtTheNextTick) {
    StartEngine();
    struct Case {
        int fonts;
        int surfaces;
        std::size_t boxes;
    };
    for (const Case& c : {Case{1, 0, 1}, Case{0, 1, 0}}) {
        platform::dialog::CBoxRecorder boxes;
        dpsound::FailNextPanePartsForTests(c.fonts, c.surfaces);
        ASSERT_NE(Open(), nullptr);
        ASSERT_NE(Frame()->GetHandle(), platform::kNoWindow);
        ASSERT_EQ(boxes.RecordedTexts().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Records()[0].text, "フォントの生成に失敗しました");
        }
        Tick();
        EXPECT_EQ(Frame()->GetHandle(), platform::kNoWindow);
        EXPECT_EQ(boxes.RecordedTexts().size(), c.boxes);
    }
}

// A bar whose back buffer could not be made (too large a size) closes the
// frame at the first tick of a drag, without a box; undragged it stays.
TEST_F(SoundInspectorTest, BrokenBarDraggedClosesTheFrameAtTheNextTick) {
    StartEngine();
    platform::dialog::CBoxRecorder boxes;
    ASSERT_NE(Open(), nullptr);
    inspectorkit::CSplitWindowBorder& bar = *Frame()->GetSplitWindow()->GetHeightBorder(0);
    pw::Rect rect;
    CSoundListWindow::GetNormalRect(bar.GetHandle(), rect);
    pw::SendMessage(bar.GetHandle(), msg::kSize, 0, pw::MakePoint(0xFFFF, 0xFFFF));
    ASSERT_TRUE(bar.IsBroken());
    auto mouse = [&](pw::HostEventKind kind, int x, int y) {
        pw::HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        pw::InjectEvent(Frame()->GetHandle(), e);
        Pump();
    };
    const int y = rect.top + 3;
    mouse(pw::HostEventKind::kMouseMove, 100, y);
    Tick(2);
    ASSERT_NE(Frame()->GetHandle(), platform::kNoWindow);
    mouse(pw::HostEventKind::kButtonDown, 100, y);
    mouse(pw::HostEventKind::kMouseMove, 100, y);
    ASSERT_TRUE(Frame()->GetSplitWindow()->IsDragging());
    ASSERT_NE(Frame()->GetHandle(), platform::kNoWindow);
    Tick();
    EXPECT_EQ(Frame()->GetHandle(), platform::kNoWindow);
    EXPECT_TRUE(boxes.RecordedTexts().empty());
}

// The frame as drawn: captions with "　状態　" selected, channel 3's line
// selected, its chain in the volume pane, the bar between them.
TEST_F(SoundInspectorTest, FramePicture) {
    StartEngine();
    StartChannels();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(pw::MoveWindow(Frame()->GetHandle(), 100, 100, 760, 400));
    const platform::WindowHandle list = List()->GetHandle();
    Tick();
    Click(list, kStateLeft + 1, 10);
    Click(list, kStateLeft + 1, 10);
    Click(list, 100, 24 + 15 + 16 + 3);
    pw::SendMessage(list, msg::kMouseLeave, 0, 0);
    Tick(2);
    ASSERT_EQ(ShownChannels(), (std::vector<int>{1, 3, 4}));
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(pw::ReadWindowCanvas(Frame()->GetHandle(), pixels, width, height));
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    const auto result =
        testsupport::CompareWithGolden("sound_inspector_frame", width, height, bytes, {0, 0.0});
    EXPECT_TRUE(result.matched) << result.message;
}

// The panes paint again only what changed: after every tick the window
// shows what painting each pane whole shows, a tick that changes nothing
// paints nothing, and each step below does change the picture.
TEST_F(SoundInspectorTest, TicksShowWhatWholePanesShow) {
    StartEngine();
    StartChannels();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(pw::MoveWindow(Frame()->GetHandle(), 100, 100, 760, 400));
    const platform::WindowHandle list = List()->GetHandle();
    auto canvas = [this] {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(pw::ReadWindowCanvas(Frame()->GetHandle(), pixels, width, height));
        return pixels;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    const std::vector<Step> steps = {
        {"nothing happens", [] {}, false},
        {"channel 4 starts", [] { kiwi::PlayWave(4); }, true},
        {"a line is chosen", [&] { Click(list, 100, 24 + 15 + 16 + 3); }, true},
        {"the cursor is over a caption",
         [&] { pw::SendMessage(list, msg::kMouseMove, 0, At(kStateLeft + 1, 10)); }, true},
        {"the caption is clicked", [&] { Click(list, kStateLeft + 1, 10); }, true},
        {"the cursor leaves", [&] { pw::SendMessage(list, msg::kMouseLeave, 0, 0); }, true},
        {"channel 3 stops, sorted by state", [] { kiwi::StopWave(3); }, true},
    };
    Tick(2);
    std::vector<std::uint32_t> previous = canvas();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int version = pw::WindowCanvasVersion(Frame()->GetHandle());
        step.act();
        Tick(2);
        const std::vector<std::uint32_t> ticked = canvas();
        EXPECT_EQ(ticked != previous, step.changes);
        if (!step.changes) {
            EXPECT_EQ(pw::WindowCanvasVersion(Frame()->GetHandle()), version);
        }
        pw::InvalidateWindow(list);
        pw::InvalidateWindow(Volume()->GetHandle());
        EXPECT_TRUE(canvas() == ticked);
        previous = ticked;
    }
}

// A looping effect's buffer counts the time since it started over every
// pass; the list shows where it stands within its length.
TEST_F(SoundInspectorTest, LoopingEffectPositionStaysWithinItsLength) {
    StartEngine(0, 0);
    m_system.m_time = 5000;
    StartChannels();
    ASSERT_NO_FATAL_FAILURE(WaitUntilStarted(3));
    ASSERT_NE(Open(), nullptr);
    const int length = kiwi::GetWaveBank()->GetLength(3);
    ASSERT_EQ(length, 1000);
    for (const int elapsed : {250, 999, 1000, 13'456}) {
        m_system.m_time = 5000 + static_cast<std::uint32_t>(elapsed);
        ASSERT_EQ(kiwi::GetWaveBank()->GetPosition(3), elapsed);
        Tick(2);
        const auto& rows = List()->GetListRows();
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [](const CSoundData& r) { return r.m_bank == 1 && r.m_channel == 3; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->m_position, elapsed % length) << elapsed;
        EXPECT_LT(row->m_position, row->m_length);
        char columns[32];
        std::snprintf(columns, sizeof columns, "  00:%02d.%03d   00:01.000 ", elapsed % length / 1000,
                      elapsed % length % 1000);
        EXPECT_NE(row->GetRowText().find(columns), std::string::npos) << row->GetRowText();
    }
}

// Both panes lie whole in the frame's client area with both their bars
// drawn, when the frame opens and after each resize: the list above, the
// bar of the splitter, the volume pane down to the client's bottom. The
// pictures: the frame as it opens and after the last resize, channel 3's
// looping effect 13.456 s after its start.
TEST_F(SoundInspectorTest, PanesFitTheFrameWithTheirBarsThroughResizes) {
    StartEngine(0, 0);
    m_system.m_time = 5000;
    StartChannels();
    ASSERT_NO_FATAL_FAILURE(WaitUntilStarted(3));
    m_system.m_time = 5000 + 13'456;
    ASSERT_NE(Open(), nullptr);
    const platform::WindowHandle frame = Frame()->GetHandle();
    std::vector<std::uint32_t> canvas;
    int width = 0;
    int height = 0;
    // A bar on the canvas: its two arrow boxes framed in the bars' edge grey
    // at the bar's ends.
    auto expectBars = [&](const char* when) {
        SCOPED_TRACE(when);
        Pump();
        pw::Rect client;
        pw::GetClientRect(frame, client);
        ASSERT_TRUE(pw::ReadWindowCanvas(frame, canvas, width, height));
        pw::Point origin;
        pw::ClientToScreen(frame, origin);
        pw::Rect top, bottom;
        CSoundListWindow::GetNormalRect(List()->GetHandle(), top);
        CSoundListWindow::GetNormalRect(Volume()->GetHandle(), bottom);
        EXPECT_EQ(top.top, 0);
        EXPECT_EQ(top.right, client.right);
        EXPECT_EQ(bottom.top, top.bottom + 8);
        EXPECT_EQ(bottom.right, client.right);
        EXPECT_EQ(bottom.bottom, client.bottom);
        for (platform::WindowHandle pane : {List()->GetHandle(), Volume()->GetHandle()}) {
            pw::Point at;
            pw::ClientToScreen(pane, at);
            for (int bar : {pw::kScrollBarHorizontal, pw::kScrollBarVertical}) {
                pw::Rect r;
                ASSERT_TRUE(pw::GetScrollBarRect(pane, bar, r)) << "bar " << bar;
                // In the frame's client coordinates.
                const int left = r.left + at.x - origin.x;
                const int topY = r.top + at.y - origin.y;
                const int right = left + r.Width();
                const int bottomY = topY + r.Height();
                ASSERT_LE(right, client.right) << "bar " << bar;
                ASSERT_LE(bottomY, client.bottom) << "bar " << bar;
                auto pixel = [&](int x, int y) {
                    return canvas[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
                };
                for (auto [x, y] : {std::pair{left, topY}, std::pair{right - 1, topY},
                                    std::pair{left, bottomY - 1}, std::pair{right - 1, bottomY - 1}})
                    EXPECT_EQ(pixel(x, y), 0x808080u) << "bar " << bar << " at " << x << ", " << y;
            }
        }
    };
    auto picture = [&](const char* name) {
        std::vector<std::uint8_t> bytes(canvas.size() * 4);
        std::memcpy(bytes.data(), canvas.data(), bytes.size());
        const auto result = testsupport::CompareWithGolden(name, width, height, bytes, {0, 0.0});
        EXPECT_TRUE(result.matched) << result.message;
    };
    Tick();
    // Channel 3's line chosen: the volume pane shows its chain.
    Click(List()->GetHandle(), 100, 24 + 15 + 16 + 3);
    pw::SendMessage(List()->GetHandle(), msg::kMouseLeave, 0, 0);
    Tick(2);
    expectBars("opened");
    picture("sound_inspector_opened");
    // Larger, wider, narrower only, lower only.
    const std::array<std::pair<int, int>, 4> sizes = {{{900, 700}, {1000, 700}, {700, 700}, {700, 450}}};
    for (const auto& [w, h] : sizes) {
        ASSERT_TRUE(pw::MoveWindow(frame, 100, 100, w, h));
        Tick();
        expectBars((std::to_string(w) + " x " + std::to_string(h)).c_str());
    }
    picture("sound_inspector_resized");
}

TEST_F(SoundInspectorTest, PluginObjectThroughTheDebugToolHost) {
    StartEngine();
    ASSERT_TRUE(dpsound::Create(0));
    dpsound::CDPSoundSystem* plugin = dpsound::GetPlugin();
    ASSERT_NE(plugin, nullptr);
    {
        kolm0::CDebugPlugin host;
        host.SetToolSource([](const std::string& name) -> IJaffaDebugPlugin* {
            return name == "DPSound" ? dpsound::GetPlugin() : nullptr;
        });
        ASSERT_TRUE(host.Add("DPSound"));
        EXPECT_EQ(host.GetMenuCaption(0), common::SJ("ｻｳﾝﾄﾞ(&S)"));
        ASSERT_TRUE(host.OpenWindow(0));
        ASSERT_NE(plugin->GetMainWindow(), nullptr);
        EXPECT_EQ(pw::GetWindowTitle(plugin->GetMainWindow()->GetHandle()), common::SJ("サウンドデバッガ"));
        // The host's closing closes the frame and gives its reference back.
        host.CloseAll();
        EXPECT_EQ(plugin->GetMainWindow(), nullptr);
    }
    EXPECT_EQ(plugin->AddRef(), 2);
    EXPECT_EQ(plugin->Release(), 1);
    // A second creation replaces the object.
    ASSERT_TRUE(dpsound::Create(0));
    EXPECT_NE(dpsound::GetPlugin(), nullptr);
}

}  // namespace
