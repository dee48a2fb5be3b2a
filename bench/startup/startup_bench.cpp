// Start-up to the first presented frame: the program on the bundled sample against a bare SDL2 +
// OpenGL program that opens the same hidden 1280 x 720 window and presents one cleared frame
// (bare_first_frame). Each iteration starts a process with first_frame_probe preloaded and takes the
// wall time from just before the fork to the probe's byte on a pipe, written at the first buffer
// swap; the probe then ends the process. Both run headless (probed_process.h).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/startup/probed_process.h"

namespace {

using benchsupport::ProbeSetup;

// A start that shows nothing within this time counts as a failure, not a figure.
constexpr int kTimeoutMs = 30000;

// Starts `argv` and waits for its first presented frame; the seconds it took, or a negative value
// with `error` set.
double TimeFirstFrame(const std::vector<std::string>& argv, std::string& error) {
    double seconds = -1;
    std::string report;
    if (!benchsupport::RunProbed(argv, {"FIRST_FRAME_FD=" + std::to_string(benchsupport::kProbeFd)},
                                 kTimeoutMs, seconds, report, error))
        return -1;
    return seconds;
}

void Run(benchmark::State& state, const std::vector<std::string>& argv) {
    ProbeSetup& setup = ProbeSetup::Shared();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    std::string error;
    // One untimed start first, so that neither side pays for a cold file cache.
    static bool warm[2] = {false, false};
    bool& done = warm[argv[0].ends_with("veltorun") ? 0 : 1];
    if (!done && TimeFirstFrame(argv, error) < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    done = true;
    for (auto _ : state) {
        const double seconds = TimeFirstFrame(argv, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void Ours(benchmark::State& state) {
    const ProbeSetup& setup = ProbeSetup::Shared();
    Run(state, {(setup.bin / "veltorun").string(), setup.sample.string()});
}

// The sample's screen is 1280 x 720.
void Baseline(benchmark::State& state) {
    Run(state, {(ProbeSetup::Shared().bin / "bare_first_frame").string(), "1280", "720"});
}

}  // namespace

BENCHMARK(Ours)
    ->Name("StartupFirstFrame/ours")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)
    ->Name("StartupFirstFrame/baseline")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
