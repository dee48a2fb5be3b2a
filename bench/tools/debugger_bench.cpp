// The script debugger's trace callback on running scripts, each run pumping
// the program's own message pump on a hidden window as the traced loop does:
// - fib and loop: the callback installed (run mode 0, no breakpoint) against
//   the same script run without it;
// - breakpoints: 1,000 enabled breakpoints on lines that never run against none;
// - linestep: line stepping (mode 1) through a 10,000-line source against
//   mode 0 on the same script.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/files/file_path.h"
#include "main_system/component_table.h"
#include "main_system/main_system.h"
#include "platform/dialog/box_recorder.h"
#include "platform/file/host_path.h"
#include "platform/window/window.h"
#include "script_vm/jaffa_vm.h"
#include "testing/debug_info_writer.h"
#include "testing/test_game.h"
#include "testing/test_main_system.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"
#include "testing/writer_support.h"
#include "tools/script_debugger/app.h"

namespace {

namespace pw = platform::window;

// Runs assembled scripts in the virtual machine with the debugger's trace callback in different
// states and times the run alone. Fib, Loop and Long each build their Script on first use, writing
// the compiled file and its debug information into the game folder of the one shared Program. Run
// then makes a new virtual machine and debugger per iteration, sets up what its Mode asks for, and
// pumps the Program's window from the traced loop. The registrations at the end pair each measured
// mode with its baseline.
const char* kMainReturns = R"(
.function void main
    RETURN
.main main
)";

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 10,000-line source: 9,999 lines of a function never called, then main's
// loop on the last line.
std::string LongScript() {
    // Carries its own .keyc, with the same 42 that Script writes into the debug information.
    std::string script =
        ".keyc 42\n.global int result\n.function void 0\n    RETURN\n.source long.txt\n"
        ".function void unused\n";
    for (int line = 1; line < 10000; ++line)
        script += ".line " + std::to_string(line) + "\n    PUSH 0\n    POP\n";
    // No .line follows the mark for 10,000, so the 3,000,000 rounds of the loop all belong to that
    // one source line.
    script += R"(    RETURN
.function void main
    .local int sum
    .local int i
.line 10000
    SH_LOCALASSIGN lc:sum 0
    SH_LOCALASSIGN lc:i 0
loop:
    SH_IF_LOC_GE_IMM lc:i 3000000 done
    PUSHLOCALPAGE
    PUSH lc:sum
    SH_LOCALREF lc:i
    PUSH 7
    MOD
    PLUSA
    POP
    SH_LOCALINC lc:i
    JUMP loop
done:
    RETURN
.main main
)";
    return script;
}

// The main system with its window kept in process, as the tests make it; its
// pump is the one the traced loop runs.
struct Program {
    Program() {
        if (!game.Ok() || !game.WriteScript(kMainReturns))
            std::abort();
        environment = std::make_unique<testsupport::CScopedEnvironment>(game.Environment());
        pw::SetBackend(pw::Backend::kInProcess);
        filesystem::SetBaseFolderPath(game.GameSystem());
        platform::file::SetCurrentFolder(game.GameSystem());
        game.WriteSettings();
        mainSystem = std::make_unique<kolm0::CMainSystem>(table);
        // A fixed answer of 2^40 keeps the set-up independent of the free space on the disk.
        mainSystem->SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
        if (!mainSystem->Init("", 1))
            std::abort();
        kolm0::CMainWindow& window = mainSystem->GetMainWindow();
        window.GetWinMsg().SetRunning(false);  // as while a script runs
        window.SetIdleWait(false);
    }
    testsupport::CTestGame game;
    std::unique_ptr<testsupport::CScopedEnvironment> environment;
    // Must stay ahead of mainSystem, which is constructed with it: destruction runs in reverse
    // order, so the system goes first.
    kolm0::CComponentTable table;
    platform::dialog::CBoxRecorder boxes;
    std::unique_ptr<kolm0::CMainSystem> mainSystem;
};

// The Script constructor calls this too, so the Program is complete before a script is and, being
// static as well, is destroyed after it.
Program& TheProgram() {
    static Program program;
    return program;
}

// One compiled script with its debug information, written once.
struct Script {
    // Assembles the source, then writes two files that share a name, NAME.vxb and NAME.DebugA, so
    // that Run can derive the second path from the first. A source that does not assemble ends the
    // program.
    Script(const std::string& source, const std::string& name) {
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        std::string text = source;
        // Sources without a key code get 42 put in front, to agree with info.keyCode below.
        if (text.find(".keyc") == std::string::npos)
            text = ".keyc 42\n" + text;
        if (!assembler.Assemble(text, image, error))
            std::abort();
        testsupport::DebugInfoDescription info;
        info.keyCode = 42;
        std::string lines;
        for (int i = 1; i < 10000; ++i)
            lines += "x\n";
        info.sources = {{"long.txt", lines + "main", {}}};
        // Comes after the sources are filled in; the marks that the assembler gathered from the
        // .line entries are added to that description.
        testsupport::ApplyLineMarks(info, assembler.GetLineMarks());
        const std::string host = TheProgram().game.GameHost(name + ".vxb");
        testsupport::WriteHostFile(host, testsupport::CVxbWriter::Build(image));
        testsupport::WriteHostFile(TheProgram().game.GameHost(name + ".DebugA"),
                                   testsupport::BuildDebugInfo(info));
        platform::file::HostPathToSjis(host, path);
    }
    std::string path;
};

const Script& Fib() {
    static Script script(ReadFile(std::string(VELTORUN_BENCH_VM) + "/fib.vxa"), "fib");
    return script;
}
const Script& Loop() {
    // A tenth of the loop program's iterations.
    static Script script = [] {
        std::string text = ReadFile(std::string(VELTORUN_BENCH_VM) + "/loop.vxa");
        const auto at = text.find("100000000");
        // Swaps the nine digits of 100,000,000 for 10,000,000. If the number is not in the text,
        // the program runs at its full length.
        if (at != std::string::npos)
            text.replace(at, 9, "10000000");
        return Script(text, "loop");
    }();
    return script;
}
const Script& Long() {
    static Script script(LongScript(), "long");
    return script;
}

// kPlain installs no callback. The other three do: kTraced adds nothing further, kBreakpoints sets
// 1,000 breakpoints and kLineStep gives the line step command. The last two are therefore compared
// with kTraced, which leaves out the cost of tracing itself.
enum class Mode { kPlain, kTraced, kBreakpoints, kLineStep };

// Takes a function rather than a script, so that a script is assembled only when a benchmark using
// it runs. That happens on the first line, before the timing.
void Run(benchmark::State& state, const Script& (*scriptOf)(), Mode mode) {
    const Script& script = scriptOf();
    kolm0::CMainWindow& window = TheProgram().mainSystem->GetMainWindow();
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::CTestMainSystem main;
        main.m_codeName = script.path;
        // Given back through Release, not delete, on each way out of the iteration. The pump below
        // captures this pointer by reference, so `main` must not be used beyond the iteration.
        auto* vm = new kolm3vm::CJaffaVM();
        // The traced loop runs until the pump says stop: stop once the script ended.
        main.m_pump = [&] { return window.PumpMessages() && vm->GetRunFlag(); };
        if (!vm->Init(&main, &main)) {
            state.SkipWithError("the script did not load");
            vm->Release();
            return;
        }
        dpanalysis::CSharedState shared;
        // Declared outside the mode check so that it lives until after Release: the virtual
        // machine is handed its address as the trace callback.
        dpanalysis::CApp app(shared);
        if (mode != Mode::kPlain) {
            app.GetDebugVM().Attach(
                vm, static_cast<IVMDebug*>(vm->QueryInterface(kolm3vm::kIID_IVMDebug)),
                static_cast<IVMSetTraceCallback*>(vm->QueryInterface(kolm3vm::kIID_IVMSetTraceCallback)),
                static_cast<IVMDebugPage3*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugPage3)),
                static_cast<IVMDebugJabFile*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugJabFile)));
            app.Start();
            app.LoadDebugInfo(dpanalysis::CApp::GetDebugInfoPath(script.path));
            // Needs the debug information loaded just above, from which FindAddress gets its
            // addresses.
            if (mode == Mode::kBreakpoints) {
                // On lines of the function the script never calls.
                for (std::int32_t line = 0; line < 1000; ++line) {
                    std::int32_t address = 0;
                    // A line without an address is passed over here and shows up in the count
                    // below.
                    if (app.FindAddress(line, 0, address))
                        app.GetBreakpoints().ToggleBreakpoint(0, address, line);
                }
                // With fewer than 1,000 set, the figure would not be the one the benchmark's name
                // promises, so the run is given up.
                if (app.GetBreakpoints().GetCount() != 1000) {
                    state.SkipWithError("no line to break on");
                    vm->Release();
                    return;
                }
            }
            // Given before the callback is installed, so stepping is already in force when the
            // script's first instruction is traced.
            if (mode == Mode::kLineStep)
                app.OnCommand(dpanalysis::kCommandLineStep);
            // The null check comes first, so a virtual machine without this interface is reported
            // the same way as one that refuses the callback.
            if (!app.GetDebugVM().GetTraceSetter() ||
                !app.GetDebugVM().GetTraceSetter()->SetTraceCallback(&app)) {
                state.SkipWithError("no debug mode");
                vm->Release();
                return;
            }
        }
        // Only Run is timed; loading, attaching, setting breakpoints and releasing happen while
        // the timer is paused.
        state.ResumeTiming();
        vm->Run();
        state.PauseTiming();
        // A run that the debugger paused did not go through the script undisturbed, so its time is
        // not accepted.
        if (shared.m_paused)
            state.SkipWithError("the debugger stopped the script");
        vm->Release();
        // The timer has to be running at the end of an iteration, since the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(Run, fib_ours, Fib, Mode::kTraced)->Name("traced_fib/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, fib_base, Fib, Mode::kPlain)
    ->Name("traced_fib/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, loop_ours, Loop, Mode::kTraced)
    ->Name("traced_loop/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, loop_base, Loop, Mode::kPlain)
    ->Name("traced_loop/baseline")
    ->Unit(benchmark::kMillisecond);
// Both sides trace the same long script, so the difference is what 1,000 breakpoints that are
// never hit add to the trace callback.
BENCHMARK_CAPTURE(Run, bp_ours, Long, Mode::kBreakpoints)
    ->Name("breakpoints_1000/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, bp_base, Long, Mode::kTraced)
    ->Name("breakpoints_1000/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, step_ours, Long, Mode::kLineStep)
    ->Name("linestep_10000/ours")
    ->Unit(benchmark::kMillisecond);
// The same measurement as breakpoints_1000/baseline, registered again under this name so that each
// pair can be run and read by itself.
BENCHMARK_CAPTURE(Run, step_base, Long, Mode::kTraced)
    ->Name("linestep_10000/baseline")
    ->Unit(benchmark::kMillisecond);

}  // namespace
