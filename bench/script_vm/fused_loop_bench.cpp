// Speed of the run loop on tight script loops made of the fused local
// instructions, which test their slots against the page on every execution,
// and of the same loop in plain stack instructions. Each run counts a local
// to a million; the time per item is the time of one loop pass.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"
#include "script_vm/machine/jaffa_vm.h"
#include "testing/test_main_system.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace {

constexpr int kPasses = 1000000;

// Five fused instructions a pass: two reads, a store, a decrement, a compare and jump.
const std::string kFused = R"(
.global int seen
.function void main
    .local int i
    .local int total
loop:
    SH_LOCALREF lc:i
    SH_GLOBALREF gl:seen
    ADD
    POP
    SH_LOCAL_MINUSA_IMM lc:total 1
    SH_LOCALINC lc:i
    SH_IF_LOC_LT_IMM lc:i )" +
                           std::to_string(kPasses) +
                           R"( loop
    RETURN
.main main
)";

// The same count through page and slot on the stack.
const std::string kPlain = R"(
.function void main
    .local int i
loop:
    PUSHLOCALPAGE
    PUSH lc:i
    INC
    PUSHLOCALPAGE
    PUSH lc:i
    REF
    PUSH )" + std::to_string(kPasses) +
                           R"(
    LT
    IFNZ loop
    RETURN
.main main
)";

std::string WriteScript(const std::string& source, const std::string& name) {
    testsupport::VxbImage image;
    testsupport::CVxbAssembler assembler;
    std::string error;
    if (!assembler.Assemble(source, image, error))
        std::abort();
    const std::string path = (std::filesystem::temp_directory_path() /
                              (name + "_" + std::to_string(static_cast<long>(getpid())) + ".vxb"))
                                 .string();
    if (!testsupport::WriteHostFile(path, testsupport::CVxbWriter::Build(image)))
        std::abort();
    return path;
}

void RunLoop(benchmark::State& state, const std::string& source, const char* name) {
    platform::dialog::CBoxRecorder recorder;  // the end of main shows a box
    const std::string path = WriteScript(source, name);
    std::string system = platform::text::Utf8ToSjis(path);
    for (char& c : system) {
        if (c == '/')
            c = '\\';
    }
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::CTestMainSystem main;
        main.m_codeName = system;
        auto* vm = new kolm3vm::CJaffaVM();
        main.m_pump = [vm] { return vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; };
        if (!vm->Init(&main, &main))
            std::abort();
        state.ResumeTiming();
        vm->Run();
        state.PauseTiming();
        vm->Release();
        recorder.ClearRecorded();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
    std::filesystem::remove(path);
}

void BM_FusedLocalLoop(benchmark::State& state) {
    RunLoop(state, kFused, "fused_loop");
}
BENCHMARK(BM_FusedLocalLoop)->Unit(benchmark::kMillisecond);

void BM_PlainLocalLoop(benchmark::State& state) {
    RunLoop(state, kPlain, "plain_loop");
}
BENCHMARK(BM_PlainLocalLoop)->Unit(benchmark::kMillisecond);

}  // namespace
