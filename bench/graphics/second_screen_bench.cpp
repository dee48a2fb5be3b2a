// Frame time of the sample game's second screen at 1280 x 720, headless, against bare_quad_frames,
// a bare OpenGL batch of the same textured quads. The real program is started on the bundled sample
// with the desktop module's scripted player: it gets the focus and clicks "start" (frames 50 to
// 62); the cross-fade and the second screen's motions are over by frame 200. first_frame_probe,
// preloaded, then times the next kFrames buffer swaps and ends the process; an iteration's time
// is their mean interval. The bare program is timed the same way after kBareWarmUp frames. Both
// pace their frames as the sprite engine's frame wait does for the sample's script: a 1 ms wait after
// each frame and no frame ending sooner than 1/90 s after the one before. The case ...NoWait times both without it: the bare batch is told to wait 0 ms, and in the program the
// probe makes the swapping thread's sleeps return at once while the frames are timed, so that the
// line compares the work of a frame rather than a fixed 1 ms wait against none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/startup/probed_process.h"

namespace {

using benchsupport::ProbeSetup;

constexpr int kFrames = 300;
constexpr int kSecondScreenFrom = 200;
constexpr int kBareWarmUp = 20;
constexpr int kTimeoutMs = 60000;
const char* kPlayer = "1 focus; 50 move 600 450; 60 down 600 450; 62 up 600 450";

void Run(benchmark::State& state, const std::vector<std::string>& argv, std::vector<std::string> environment,
         int from) {
    ProbeSetup& setup = ProbeSetup::Shared();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    environment.push_back("FRAME_TIMES_FD=" + std::to_string(benchsupport::kProbeFd));
    environment.push_back("FRAME_TIMES_FROM=" + std::to_string(from));
    environment.push_back("FRAME_TIMES_COUNT=" + std::to_string(kFrames));
    for (auto _ : state) {
        double seconds = 0;
        std::string report;
        std::string error;
        if (!benchsupport::RunProbed(argv, environment, kTimeoutMs, seconds, report, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        int frames = 0;
        double total = 0;
        double median = 0;
        if (std::sscanf(report.c_str(), "%d %lf %lf", &frames, &total, &median) != 3 || frames <= 0) {
            state.SkipWithError(("unreadable probe report: " + report).c_str());
            return;
        }
        state.SetIterationTime(total / frames);
        state.counters["median_ms"] = median * 1000;
    }
}

void Ours(benchmark::State& state, bool wait) {
    const ProbeSetup& setup = ProbeSetup::Shared();
    std::vector<std::string> environment{std::string("VELTORUN_FRAME_EVENTS=") + kPlayer};
    if (!wait)
        environment.push_back("FRAME_TIMES_NO_WAIT=1");
    Run(state, {(setup.bin / "veltorun").string(), setup.sample.string()}, environment, kSecondScreenFrom);
}

// The frame wait's spacing at its fastest rate, 90 frames a second, in microseconds rounded up.
constexpr const char* kFrameSpacingUs = "11112";

void Baseline(benchmark::State& state, bool wait) {
    std::vector<std::string> argv{(ProbeSetup::Shared().bin / "bare_quad_frames").string(), "1280", "720"};
    if (wait)
        argv.insert(argv.end(), {"1", "100000", kFrameSpacingUs});
    else
        argv.push_back("0");
    Run(state, argv, {}, kBareWarmUp);
}

}  // namespace

BENCHMARK_CAPTURE(Ours, wait, true)
    ->Name("SecondScreenFrame/ours")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Baseline, wait, true)
    ->Name("SecondScreenFrame/baseline")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, nowait, false)
    ->Name("SecondScreenFrameNoWait/ours")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Baseline, nowait, false)
    ->Name("SecondScreenFrameNoWait/baseline")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
