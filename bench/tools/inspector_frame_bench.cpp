// The parts inspector's cost to the game's frame, in process: 2,000 CG parts
// (16 x 16 each) on the global parts engine, every part moved every frame,
// the parts engine's frame step and one pass of the window pump a frame,
// with a clock that advances 16 ms a frame so that the inspector's 33 ms
// timer fires on every second frame. The renderer is not part of the frame,
// so the ratios overstate what the inspector adds to a drawn frame.
// - inspector-frame-closed: the tool object made (debug mode) but never
//   opened, against no tool object (debug mode off);
// - inspector-frame-open: the inspector open on part 12, against never opened;
// - inspector-frame-both: the parts inspector open on part 12 and the sound
//   inspector open beside it, against both made and never opened. Sixteen
//   wave channels play in every case (a device nobody pumps, so the mixing
//   is not part of the frame either).
// Each benchmark iteration is 600 frames; the time reported is the mean
// frame in milliseconds (manual time).
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/tools/cg_parts_scene.h"
#include "parts/gui_engine.h"
#include "platform/headless/box_recorder.h"
#include "platform/window/window.h"
#include "sound/kiwi_sound_engine.h"
#include "sound/tests/engine_fixture.h"
#include "tools/parts_inspector/dp_parts.h"
#include "tools/sound_inspector/dp_sound_system.h"

namespace {

using namespace partsengine;
namespace pw = platform::window;

constexpr int kParts = 2000;
constexpr int kFrames = 600;
constexpr int kChannels = 16;

std::uint64_t g_now = 1000;
std::uint64_t Clock() {
    return g_now;
}

void Pump() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

// The services of a running game, the global parts engine with its parts,
// and a settings folder of the run's own. Made once for the whole run.
class CGame : public benchtools::CCGPartsScene {
public:
    CGame() : CCGPartsScene("inspector-bench", kParts) {
        pw::SetTimerClock(&Clock);
        m_soundReady = StartSound();
    }
    bool IsReady() const { return CCGPartsScene::IsReady() && m_soundReady; }

    // One frame: every part moved, the engine's step, the window pump.
    void Frame() {
        Step(true);
        g_now += 16;
        Pump();
    }

    // The wave bank (sound 1, one second looping without end, group 12),
    // the group table 12 -> 2 -> 0, and 16 channels playing it.
    bool StartSound() {
        m_system.m_codeName = "game.jab";
        m_volumes.SetNumof(6);
        m_system.m_volume = &m_volumes;
        const auto image = ::testsupport::BuildWav(::testsupport::WavSpec{},
                                                   ::testsupport::MakeTonePcm(2, 44100, 16, 44100));
        ::testsupport::CQPKWriter wave;
        wave.Add("00001", std::vector<std::uint8_t>(image.begin(), image.end()));
        ::testsupport::CXXIBinaryWriter waveInfo;
        waveInfo.rows.push_back({{1, 0, 0xFFFFFFFFu, 100}, {}});
        waveInfo.rows.push_back({{0, 0, 12, 100}, {}});
        std::string rows;
        for (int group = 0; group <= 12; ++group)
            rows += std::to_string(group) + ", " + (group == 12 ? "2" : group < 6 ? "0" : "-1") + " ; ";
        ::testsupport::CEXCompiledWriter table;
        if (!wave.Save(m_folder.Host("gameWA.qpk")) || !m_folder.Write("gameWA.wai", waveInfo.Build()) ||
            !table.AddSource(platform::text::Utf8ToSjis(
                "Ｅ＿ＳＥボリューム計算 ( key int 番号, int 親サウンドグループ番号 ) { " + rows + "}\n")) ||
            !table.Save(m_folder.Host("game.ex")))
            return false;
        if (!mainex::Create() || !mainex::LoadMainEX(&m_system))
            return false;
        kiwi::SetDeviceOpener(
            [](std::string&) { return platform::audio::CAudioDevice::CreateManual(44100); });
        if (!kiwi::Create())
            return false;
        for (int channel = 1; channel <= kChannels; ++channel)
            if (!kiwi::PrepareWave(channel, 1) || !kiwi::PlayWave(channel))
                return false;
        return true;
    }

    kolm0::CSoundVolumeManager m_volumes;
    platform::dialog::CBoxRecorder m_quiet;

private:
    bool m_soundReady = false;
};

CGame& Game() {
    static CGame game;
    return game;
}

enum class Inspector { kNone, kClosed, kOpen, kBothClosed, kBothOpen };

void FrameMs(benchmark::State& state, Inspector inspector) {
    CGame& game = Game();
    if (!game.IsReady()) {
        state.SkipWithError("the parts could not be made");
        return;
    }
    const bool both = inspector == Inspector::kBothClosed || inspector == Inspector::kBothOpen;
    if (inspector != Inspector::kNone)
        dpparts::Create(0);
    if (both)
        dpsound::Create(0);
    if (inspector == Inspector::kBothOpen)
        dpsound::GetPlugin()->OpenWindow();
    if (inspector == Inspector::kOpen || inspector == Inspector::kBothOpen) {
        dpparts::GetPlugin()->OpenWindow();
        dpparts::CMainWindow* frame = dpparts::GetPlugin()->GetMainWindow();
        // Part 12 is the list's 12th row: held over a tick, it is chosen.
        const platform::WindowHandle list = frame->GetTabWindow()->m_partsPage->m_list->GetHandle();
        const pw::LParam at = static_cast<pw::LParam>(20 | (24 + 8 + 11 * 12 + 2) << 16);
        for (int i = 0; i < 3; ++i)
            game.Frame();
        pw::SendMessage(list, pw::msg::kMouseMove, 0, at);
        pw::SendMessage(list, pw::msg::kLButtonDown, 0, at);
        for (int i = 0; i < 3; ++i)
            game.Frame();
        pw::SendMessage(list, pw::msg::kLButtonUp, 0, at);
        if (frame->GetTabWindow()->m_partsPage->GetSelectedNumber() != 12) {
            state.SkipWithError("part 12 was not chosen");
            dpsound::Destroy();
            dpparts::Destroy();
            return;
        }
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i)
            game.Frame();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / kFrames);
    }
    if (inspector == Inspector::kBothOpen &&
        (!dpsound::GetPlugin()->GetMainWindow() ||
         dpsound::GetPlugin()->GetMainWindow()->GetListWindow()->GetListRows().size() !=
             static_cast<std::size_t>(kChannels)))
        state.SkipWithError("the sound inspector did not list the channels");
    dpsound::Destroy();
    dpparts::Destroy();
    Pump();
}

BENCHMARK_CAPTURE(FrameMs, none, Inspector::kNone)
    ->Name("inspector-frame-closed/baseline")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameMs, closed, Inspector::kClosed)
    ->Name("inspector-frame-closed/ours")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameMs, closed, Inspector::kClosed)
    ->Name("inspector-frame-open/baseline")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameMs, open, Inspector::kOpen)
    ->Name("inspector-frame-open/ours")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameMs, both_closed, Inspector::kBothClosed)
    ->Name("inspector-frame-both/baseline")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameMs, both_open, Inspector::kBothOpen)
    ->Name("inspector-frame-both/ours")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
