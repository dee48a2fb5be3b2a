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
// The list is sorted by No, the default. An iteration is 31 ticks or frames
// (31 rebuild ticks for parts-list-rebuild); its manual time is what those
// ticks took together, so that the minimum time of a run is the time it
// spends, and the compare script prints the mean tick or frame (the
// iteration's time over 31). The idle steps take a few nanoseconds each: the
// 31 are timed as one, where a clock read apiece would weigh more than they.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/tools/cg_parts_scene.h"
#include "parts/gui_engine.h"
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
    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override {
        if (message == pw::msg::kCreate) {
            page.m_activeChild = &active;
            page.Create(400, 600, "", pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren, 0,
                        0, window, 0, 0);
            return 0;
        }
        return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
    dpparts::CDPPartsWindow page;
    inspectorkit::CWindow* active = nullptr;
};

// The services of a running game and 10,000 CG parts (one 16 x 16 CG), and
// the page in its frame. Made once for the whole run.
class CGame : public benchtools::CCGPartsScene {
public:
    CGame() : CCGPartsScene("parts-list-bench", kParts) {
        m_frame = std::make_unique<CPageFrame>();
        m_pageReady =
            m_frame->Create(420, 620, "page", pw::style::kOverlappedWindow | pw::style::kClipChildren, 0, 0,
                            platform::kNoWindow, 0, 0) &&
            m_frame->page.m_list;
    }
    bool IsReady() const { return CCGPartsScene::IsReady() && m_pageReady; }

    // One tick of the list as the page gives it: the numbers' refresh, then
    // the list's update (rebuild when they were read, sort, visible texts,
    // header and rows drawn).
    void ListTick() {
        m_frame->page.m_refresh.Tick();
        m_frame->page.m_list->Update();
    }
    // The engine's frame step with every part moved, or with none.
    void EngineStep(bool moving) { Step(moving); }
    void ForceRebuild() { m_frame->page.m_refresh.m_tickCounter = 10000; }
    std::size_t Rows() const { return m_frame->page.m_list->m_rows.size(); }

private:
    std::unique_ptr<CPageFrame> m_frame;
    bool m_pageReady = false;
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
        if (which == Case::kIdle) {
            spent = Seconds([&] {
                for (int i = 0; i < kCycle; ++i)
                    game.EngineStep(false);
            });
        } else if (which == Case::kEngine) {
            for (int i = 0; i < kCycle; ++i)
                spent += Seconds([&] { game.EngineStep(true); });
        } else if (which == Case::kCycle) {
            game.ForceRebuild();
            for (int i = 0; i < kCycle; ++i)
                spent += Seconds([&] { game.ListTick(); });
        } else {
            for (int i = 0; i < kCycle; ++i) {
                game.ForceRebuild();
                spent += Seconds([&] { game.ListTick(); });
            }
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
