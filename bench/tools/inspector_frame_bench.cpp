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

#include "parts/cg_sprite.h"
#include "parts/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/ll_parts.h"
#include "parts/sound_manager.h"
#include "parts/tests/sprite_fixture.h"
#include "parts/widgets/gui_parts_view.h"
#include "platform/dialog/box_recorder.h"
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
constexpr const char* kCGName = "part16";
constexpr int kChannels = 16;

std::uint64_t g_now = 1000;
std::uint64_t Clock() { return g_now; }

void Pump() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

// The services of a running game, the global parts engine with its parts,
// and a settings folder of the run's own. Made once for the whole run.
class CGame {
public:
    CGame() {
        setenv("XDG_CONFIG_HOME", m_folder.Host("config").c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&Clock);
        mainsystem::Create();
        mainsystem::Register(&m_system);
        graph::Create();
        surfacefactory::Create();
        decodecg::Create();
        qpkfactory::Create();
        ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
        ISurface* picture = factory->CreateColourAlpha(16, 16, 32);
        factory->Release();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = picture->GetPixelAddress(x, y);
                p[0] = static_cast<std::uint8_t>(16 * x);
                p[1] = static_cast<std::uint8_t>(16 * y);
                p[2] = 90;
                p[3] = 255;
            }
        IEncodeCG* encoder = encodecg::CreateEncoder();
        IMemory* bytes = encoder->EncodeQNT(picture, 0);
        encoder->Release();
        picture->Release();
        ::testsupport::CQPKWriter writer;
        if (bytes) {
            writer.Add(kCGName, std::vector<std::uint8_t>(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize()));
            bytes->Release();
        }
        filesystem::SetBaseFolderPath(m_folder.System());
        m_ready = bytes && writer.Save(m_folder.Host("inspector-bench-cg.qpk")) &&
                  qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "inspector-bench-cg");
        cgmanager::Create();
        m_ready = cgmanager::Init() && m_ready;
        chipmunk::Create();
        chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
        engine->m_surfaceFactory = surfacefactory::GetSurfaceFactory();
        engine->m_graph = graph::GetGraph();
        engine->m_model.m_surfaceFactory = engine->m_surfaceFactory;
        engine->m_model.m_graph = engine->m_graph;
        m_factory.SetFactory(surfacefactory::GetSurfaceFactory());
        m_graph.SetGraph(graph::GetGraph());
        CGUIPartsView::Register();
        partsengine::Create();
        CGUIControllerStack& stack = partsengine::GetEngine()->GetStack();
        stack.Init(nullptr, &m_factory, &m_engine, &m_graph, &m_sounds);
        for (int i = 1; i <= kParts; ++i) {
            CGUIComponent* part = stack.Get(i);
            auto* view = dynamic_cast<CGUIPartsView*>(part->GetView());
            CLLParts* slots = view ? view->GetLLParts() : nullptr;
            if (slots)
                slots->SetSpriteKind(kSpriteKindCG, 1);
            auto* cg = slots ? dynamic_cast<CCGSprite*>(slots->GetSprite(1)) : nullptr;
            m_ready = m_ready && cg && cg->SetCG(kCGName, 0);
            part->GetModel().m_x = static_cast<float>((i * 37) % 800);
            part->GetModel().m_y = static_cast<float>((i * 53) % 600);
            part->GetModel().m_z = (i * 7) % 100;
            m_parts.push_back(part);
        }
        stack.Update(16, false, true);
        m_ready = StartSound() && m_ready;
    }
    bool IsReady() const { return m_ready; }

    // One frame: every part moved, the engine's step, the window pump.
    void Frame() {
        ++m_tick;
        for (CGUIComponent* part : m_parts) {
            part->GetModel().m_x += (m_tick & 1) ? 1.0f : -1.0f;
            part->GetModel().m_changed = true;
        }
        partsengine::GetEngine()->GetStack().Update(16, false, true);
        g_now += 16;
        Pump();
    }

    // The wave bank (sound 1, one second looping without end, group 12),
    // the group table 12 -> 2 -> 0, and 16 channels playing it.
    bool StartSound() {
        m_system.m_codeName = "game.jab";
        m_volumes.SetNumof(6);
        m_system.m_volume = &m_volumes;
        const auto image =
            ::testsupport::BuildWav(::testsupport::WavSpec{}, ::testsupport::MakeTonePcm(2, 44100, 16, 44100));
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
        kiwi::SetDeviceOpener([](std::string&) { return platform::audio::CAudioDevice::CreateManual(44100); });
        if (!kiwi::Create())
            return false;
        for (int channel = 1; channel <= kChannels; ++channel)
            if (!kiwi::PrepareWave(channel, 1) || !kiwi::PlayWave(channel))
                return false;
        return true;
    }

    ::testsupport::TempFolder m_folder{"veltorun-inspector-bench"};
    testsupport_parts::CPartsMainSystem m_system;
    CSpriteEngineWrapper m_engine;
    CSurfaceFactory m_factory;
    CGraph m_graph;
    CSoundManager m_sounds;
    kolm0::CSoundVolumeManager m_volumes;
    platform::dialog::CBoxRecorder m_quiet;

private:
    std::vector<CGUIComponent*> m_parts;
    int m_tick = 0;
    bool m_ready = false;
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
