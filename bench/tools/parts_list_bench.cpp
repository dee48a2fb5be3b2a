// The parts list's refresh at 10,000 parts, in process, beside the parts
// engine's own idle frame step over the same parts:
// - parts-list-cycle: the mean tick of a 31-tick cycle of the list (one
//   rebuild: the numbers read again, the rows made and sorted; then 30 plain
//   ticks), each tick also taking the visible texts and drawing the header
//   and rows into their back buffers; baseline the engine's frame step with
//   every part moved. (An idle step finds every part settled and touches
//   none: it takes a few nanoseconds, so it is no measure to hold a list of
//   10,000 rows against; the idle step is printed as parts-list-idle.)
// - parts-list-rebuild: a rebuild tick alone, against the same baseline.
// The list is sorted by No, the default. Times are per tick or frame in
// milliseconds (manual time), over 31 ticks an iteration.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
#include "platform/window/window.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/parts_page.h"

namespace {

using namespace partsengine;
namespace pw = platform::window;

constexpr int kParts = 10000;
constexpr int kCycle = 31;

// A frame holding the parts page, as the inspector's tab window holds it.
class CPageFrame : public inspectorkit::CWindow {
public:
    CPageFrame() : inspectorkit::CWindow("PartsListBenchFrame") {}
    ~CPageFrame() override { Destroy(); }
    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message, inspectorkit::WParam first,
                                     inspectorkit::LParam second) override {
        if (message == pw::msg::kCreate) {
            page.m_activeChild = &active;
            page.Create(400, 600, "", pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren, 0, 0,
                        window, 0, 0);
            return 0;
        }
        return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
    dpparts::CDPPartsWindow page;
    inspectorkit::CWindow* active = nullptr;
};

// The services of a running game and 10,000 CG parts (one 16 x 16 CG), and
// the page in its frame. Made once for the whole run.
class CGame {
public:
    CGame() {
        setenv("XDG_CONFIG_HOME", m_folder.Host("config").c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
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
            writer.Add("part16", std::vector<std::uint8_t>(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize()));
            bytes->Release();
        }
        filesystem::SetBaseFolderPath(m_folder.System());
        m_ready = bytes && writer.Save(m_folder.Host("parts-list-bench-cg.qpk")) &&
                  qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "parts-list-bench-cg");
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
            m_ready = m_ready && cg && cg->SetCG("part16", 0);
            part->GetModel().m_x = static_cast<float>((i * 37) % 800);
            part->GetModel().m_y = static_cast<float>((i * 53) % 600);
            part->GetModel().m_z = (i * 7) % 100;
            m_parts.push_back(part);
        }
        stack.Update(16, false, true);
        m_frame = std::make_unique<CPageFrame>();
        m_ready = m_ready && m_frame->Create(420, 620, "page", pw::style::kOverlappedWindow | pw::style::kClipChildren,
                                             0, 0, platform::kNoWindow, 0, 0) &&
                  m_frame->page.m_list;
    }
    bool IsReady() const { return m_ready; }

    // One tick of the list as the page gives it: the numbers' refresh, then
    // the list's update (rebuild when they were read, sort, visible texts,
    // header and rows drawn).
    void ListTick() {
        m_frame->page.m_refresh.Tick();
        m_frame->page.m_list->Update();
    }
    // The engine's frame step with every part moved, or with none.
    void EngineStep(bool moving) {
        if (moving) {
            ++m_step;
            for (CGUIComponent* part : m_parts) {
                part->GetModel().m_x += (m_step & 1) ? 1.0f : -1.0f;
                part->GetModel().m_changed = true;
            }
        }
        partsengine::GetEngine()->GetStack().Update(16, false, true);
    }
    void ForceRebuild() { m_frame->page.m_refresh.m_tickCounter = 10000; }
    std::size_t Rows() const { return m_frame->page.m_list->m_rows.size(); }

    ::testsupport::TempFolder m_folder{"veltorun-parts-list-bench"};
    testsupport_parts::CPartsMainSystem m_system;
    CSpriteEngineWrapper m_engine;
    CSurfaceFactory m_factory;
    CGraph m_graph;
    CSoundManager m_sounds;

private:
    std::unique_ptr<CPageFrame> m_frame;
    std::vector<CGUIComponent*> m_parts;
    int m_step = 0;
    bool m_ready = false;
};

CGame& Game() {
    static CGame game;
    return game;
}

template <typename Step>
double Seconds(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count();
}

enum class Case { kIdle, kEngine, kCycle, kRebuild };

void TickMs(benchmark::State& state, Case which) {
    CGame& game = Game();
    if (!game.IsReady()) {
        state.SkipWithError("the parts or the page could not be made");
        return;
    }
    for (auto _ : state) {
        double spent = 0.0;
        if (which == Case::kEngine || which == Case::kIdle) {
            for (int i = 0; i < kCycle; ++i)
                spent += Seconds([&] { game.EngineStep(which == Case::kEngine); });
            spent /= kCycle;
        } else if (which == Case::kCycle) {
            game.ForceRebuild();
            for (int i = 0; i < kCycle; ++i)
                spent += Seconds([&] { game.ListTick(); });
            spent /= kCycle;
        } else {
            game.ForceRebuild();
            spent = Seconds([&] { game.ListTick(); });
        }
        state.SetIterationTime(spent);
    }
    if ((which == Case::kCycle || which == Case::kRebuild) && game.Rows() != static_cast<std::size_t>(kParts))
        state.SkipWithError("the list does not hold every part");
}

BENCHMARK_CAPTURE(TickMs, idle, Case::kIdle)
    ->Name("parts-list-idle/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickMs, engine, Case::kEngine)
    ->Name("parts-list-idle/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickMs, engine, Case::kEngine)
    ->Name("parts-list-cycle/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickMs, cycle, Case::kCycle)
    ->Name("parts-list-cycle/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickMs, engine, Case::kEngine)
    ->Name("parts-list-rebuild/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickMs, rebuild, Case::kRebuild)
    ->Name("parts-list-rebuild/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
