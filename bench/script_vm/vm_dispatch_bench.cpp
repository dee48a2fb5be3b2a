// Time per instruction of the run loop on tight loops of simple instructions:
// the fetch and dispatch cost with as little work per instruction as a script
// has.
#include <benchmark/benchmark.h>

#include <string>

#include "vm_bench_support.h"

namespace {

constexpr long long kIterations = 2000000;

// A counting loop of three fused instructions: compare and jump, increment,
// jump back.
const char* const kCountLoop = R"(
.function void 0
    RETURN
.function void main
    .local int i
    SH_LOCALASSIGN lc:i 0
loop:
    SH_IF_LOC_GE_IMM lc:i {N} done
    SH_LOCALINC lc:i
    JUMP loop
done:
    PUSH 0
    CALLSYS 0
.main main
)";

// s = s + i as a compiler emits it: operand-stack traffic, an inline ADD and
// ASSIGN through the handler table; ten instructions an iteration.
const char* const kStackLoop = R"(
.function void 0
    RETURN
.function void main
    .local int i
    .local int s
    SH_LOCALASSIGN lc:i 0
loop:
    SH_IF_LOC_GE_IMM lc:i {N} done
    PUSHLOCALPAGE
    PUSH lc:s
    SH_LOCALREF lc:s
    SH_LOCALREF lc:i
    ADD
    ASSIGN
    POP
    SH_LOCALINC lc:i
    JUMP loop
done:
    PUSH 0
    CALLSYS 0
.main main
)";

void RunLoop(benchmark::State& state, const char* source, long long perIteration) {
    const vmbench::ScriptFile script(vmbench::Fill(source, "N", kIterations));
    if (!script.Ok()) {
        state.SkipWithError(script.Error().c_str());
        return;
    }
    // Set-up and exit instructions around the loop: the first assignment, the
    // last test, PUSH and CALLSYS.
    const double instructions = static_cast<double>(kIterations * perIteration + 4);
    double seconds = 0;
    for (auto _ : state) {
        vmbench::Machine machine(script);
        const double run = machine.Run();
        const std::string problem = machine.Problem();
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        state.SetIterationTime(run);
        seconds += run;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["instructions"] = instructions;
    state.counters["ns_per_instruction"] = seconds * 1e9 / (runs * instructions);
}

void BM_DispatchCountLoop(benchmark::State& state) {
    RunLoop(state, kCountLoop, 3);
}
void BM_DispatchStackLoop(benchmark::State& state) {
    RunLoop(state, kStackLoop, 10);
}

BENCHMARK(BM_DispatchCountLoop)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchStackLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
