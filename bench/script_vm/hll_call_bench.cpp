// A script-library call with four int arguments to a dispatcher that does
// nothing: the cost of CALLHLL (marshalling, the dispatcher call, the result
// and the releases) and a check that such a call allocates nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "alloc_counter.h"
#include "script_vm/script/hll_binder.h"
#include "vm_bench_support.h"

namespace {

constexpr long long kCalls = 1000000;

// Each iteration: four PUSHes, the call, and the three loop instructions.
const char* const kCallLoop = R"(
.hll Math void Nop int int int int
.function void 0
    RETURN
.function void main
    .local int i
    SH_LOCALASSIGN lc:i 0
loop:
    SH_IF_LOC_GE_IMM lc:i {N} done
    PUSH 1
    PUSH 2
    PUSH 3
    PUSH 4
    CALLHLL hll:Math.Nop
    SH_LOCALINC lc:i
    JUMP loop
done:
    PUSH 0
    CALLSYS 0
.main main
)";

bool Nop(int, kolm3vm::HLLCell*, kolm3vm::HLLCell*) {
    return true;
}

// The allocations of one run of the loop with that many calls; false with
// `problem` set when the script did not run cleanly.
bool CountRunAllocations(long long calls, std::uint64_t& allocations, std::string& problem) {
    const vmbench::ScriptFile script(vmbench::Fill(kCallLoop, "N", calls));
    if (!script.Ok()) {
        problem = script.Error();
        return false;
    }
    vmbench::Machine machine(script);
    const std::uint64_t before = allocbench::Allocations();
    machine.Run();
    allocations = allocbench::Allocations() - before;
    problem = machine.Problem();
    return problem.empty();
}

void BM_CallHllFourInts(benchmark::State& state) {
    if (!hllbinder::RegisterDispatcher("Math", &Nop)) {
        state.SkipWithError("cannot register the dispatcher");
        return;
    }
    // Allocations per call: the difference between runs of 1000 and 11000
    // calls, so that what a run costs once (start, end) drops out.
    std::uint64_t shortRun = 0, longRun = 0;
    std::string problem;
    if (!CountRunAllocations(1000, shortRun, problem) || !CountRunAllocations(11000, longRun, problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const double perCall = (static_cast<double>(longRun) - static_cast<double>(shortRun)) / 10000.0;

    const vmbench::ScriptFile script(vmbench::Fill(kCallLoop, "N", kCalls));
    double seconds = 0;
    std::uint64_t runAllocations = 0;
    for (auto _ : state) {
        vmbench::Machine machine(script);
        const std::uint64_t before = allocbench::Allocations();
        const double run = machine.Run();
        runAllocations += allocbench::Allocations() - before;
        problem = machine.Problem();
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        state.SetIterationTime(run);
        seconds += run;
    }
    hllbinder::RegisterDispatcher("Math", nullptr);
    const double runs = static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = seconds * 1e9 / (runs * static_cast<double>(kCalls));
    state.counters["allocs_per_call"] = perCall;
    state.counters["allocs_per_run"] = static_cast<double>(runAllocations) / runs;
    if (perCall != 0) {
        const std::string text = "CALLHLL allocates: " + std::to_string(perCall) + " allocations per call";
        state.SkipWithError(text.c_str());
    }
}

BENCHMARK(BM_CallHllFourInts)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
