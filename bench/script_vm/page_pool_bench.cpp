// The page heap under string churn: string pages made and released again and
// again, as temporaries of string expressions are. Directly on the page table
// (the pool alone) and through S_PUSH / S_POP in a script (as scripts meet it).
// `depth` pages are live at once: below the pool's size every page comes back
// from the pool; above it the pages beyond the pool are made and destroyed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "script_vm/heap/page_manager.h"
#include "vm_bench_support.h"

namespace {

constexpr const char* kText = "churn text";

void BM_PagePoolStringChurn(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    kolm3vm::CPageManager pages(nullptr);
    std::vector<std::int32_t> numbers(depth);
    auto churn = [&] {
        for (std::size_t i = 0; i < depth; ++i) {
            if (!pages.NewStringPageFrom(kText, numbers[i]))
                return false;
        }
        for (std::size_t i = depth; i-- > 0;) {
            if (!pages.DeletePage(numbers[i]))
                return false;
        }
        return true;
    };
    // Warm: the table and the pool reach their working size first.
    if (!churn()) {
        state.SkipWithError("string page churn failed");
        return;
    }
    const std::uint64_t before = allocbench::Allocations();
    for (auto _ : state) {
        if (!churn()) {
            state.SkipWithError("string page churn failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    const double pairs = static_cast<double>(state.iterations()) * static_cast<double>(depth);
    state.SetItemsProcessed(static_cast<std::int64_t>(pairs));
    state.counters["allocs_per_pair"] = static_cast<double>(allocbench::Allocations() - before) / pairs;
}

// Each iteration of the loop: `depth` S_PUSH, `depth` S_POP and the three loop
// instructions.
const char* const kHeader = R"(
.function void 0
    RETURN
.function void main
    .local int i
    SH_LOCALASSIGN lc:i 0
loop:
    SH_IF_LOC_GE_IMM lc:i {N} done
)";
const char* const kFooter = R"(
    SH_LOCALINC lc:i
    JUMP loop
done:
    PUSH 0
    CALLSYS 0
.main main
)";

void BM_PagePoolScriptChurn(benchmark::State& state) {
    const auto depth = static_cast<int>(state.range(0));
    const long long iterations = 4000000 / depth;
    std::string source = vmbench::Fill(kHeader, "N", iterations);
    for (int i = 0; i < depth; ++i)
        source += std::string("    S_PUSH \"") + kText + "\"\n";
    for (int i = 0; i < depth; ++i)
        source += "    S_POP\n";
    source += kFooter;
    const vmbench::ScriptFile script(source);
    if (!script.Ok()) {
        state.SkipWithError(script.Error().c_str());
        return;
    }
    double seconds = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        vmbench::Machine machine(script);
        const std::uint64_t before = allocbench::Allocations();
        const double run = machine.Run();
        allocations += allocbench::Allocations() - before;
        const std::string problem = machine.Problem();
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        state.SetIterationTime(run);
        seconds += run;
    }
    const double pairs = static_cast<double>(state.iterations()) * static_cast<double>(iterations) * depth;
    state.counters["ns_per_pair"] = seconds * 1e9 / pairs;
    state.counters["allocs_per_pair"] = static_cast<double>(allocations) / pairs;
}

BENCHMARK(BM_PagePoolStringChurn)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PagePoolScriptChurn)->Arg(1)->Arg(8)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
