// One pass of the main window's message pump, idle and with 100 queued
// mouse moves (none of them an input event that ends a pass), against a bare
// SDL_PollEvent loop over the same number of events.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>

#include "foundation/files/file_path.h"
#include "main_system/component_table.h"
#include "main_system/main_system.h"
#include "platform/dialog/box_recorder.h"
#include "platform/file/host_path.h"
#include "platform/window/host_event.h"
#include "platform/window/window.h"
#include "testing/test_game.h"

namespace {

namespace pw = platform::window;

// Times one call of the window's PumpMessages per iteration and sets it beside draining SDL's own
// queue. Ours and Baseline both fill their queue while the timer is paused, so the making of
// events stays out of the figure. Ours reaches its window through Fixture, which builds a single
// main system on first use and keeps it for later runs. The script below only returns; it is
// written into the test game before Init is called.
const char* kMainReturns = R"(
.function void main
    RETURN
.main main
)";

// A main system with its window kept in process, as the tests make it.
struct PumpFixture {
    PumpFixture() {
        if (!game.Ok() || !game.WriteScript(kMainReturns))
            std::abort();
        environment = std::make_unique<testsupport::CScopedEnvironment>(game.Environment());
        pw::SetBackend(pw::Backend::kInProcess);
        filesystem::SetBaseFolderPath(game.GameSystem());
        platform::file::SetCurrentFolder(game.GameSystem());
        game.WriteSettings();
        mainSystem = std::make_unique<kolm0::CMainSystem>(table);
        // A fixed answer of 2^40 keeps the set-up independent of the disk the benchmark runs on.
        mainSystem->SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
        if (!mainSystem->Init("", 1))
            std::abort();
        kolm0::CMainWindow& window = mainSystem->GetMainWindow();
        window.GetWinMsg().SetRunning(false);  // as while a script runs
        window.SetIdleWait(false);
    }
    testsupport::CTestGame game;
    std::unique_ptr<testsupport::CScopedEnvironment> environment;
    // Declared before mainSystem, which is constructed with it: members are destroyed in reverse
    // order, so the table outlives the system.
    kolm0::CComponentTable table;
    platform::dialog::CBoxRecorder boxes;
    std::unique_ptr<kolm0::CMainSystem> mainSystem;
};

PumpFixture& Fixture() {
    static PumpFixture fixture;
    return fixture;
}

// Moves differ in position: a count of 100 runs from (0, 0) to (99, 99), and 0 injects nothing.
void Queue(int count) {
    kolm0::CMainWindow& window = Fixture().mainSystem->GetMainWindow();
    for (int i = 0; i < count; ++i) {
        pw::HostEvent event;
        event.kind = pw::HostEventKind::kMouseMove;
        event.x = i;
        event.y = i;
        pw::InjectEvent(window.GetHWND(), event);
    }
}

void Ours(benchmark::State& state, int events) {
    // Fetched before the loop, so that a first call, which builds the fixture, does so outside the
    // timing.
    kolm0::CMainWindow& window = Fixture().mainSystem->GetMainWindow();
    for (auto _ : state) {
        state.PauseTiming();
        Queue(events);
        state.ResumeTiming();
        benchmark::DoNotOptimize(window.PumpMessages());
    }
}

void Baseline(benchmark::State& state, int events) {
    // Static because the library may call this function several times while it settles the
    // iteration count; SDL is started once and a failure is remembered for the later calls.
    static const bool ready = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!ready) {
        state.SkipWithError("SDL video did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < events; ++i) {
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.x = i;
            event.motion.y = i;
            SDL_PushEvent(&event);
        }
        state.ResumeTiming();
        SDL_Event event;
        int taken = 0;
        // Polls until the queue is empty, so the next iteration starts with none left over.
        // Anything SDL posted by itself is taken and counted too.
        while (SDL_PollEvent(&event))
            ++taken;
        benchmark::DoNotOptimize(taken);
    }
}

BENCHMARK_CAPTURE(Ours, Idle, 0)->Name("PumpIdle/ours");
BENCHMARK_CAPTURE(Baseline, Idle, 0)->Name("PumpIdle/baseline");
BENCHMARK_CAPTURE(Ours, Queued100, 100)->Name("Pump100Events/ours");
BENCHMARK_CAPTURE(Baseline, Queued100, 100)->Name("Pump100Events/baseline");

}  // namespace
