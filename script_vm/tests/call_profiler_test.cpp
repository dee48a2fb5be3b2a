#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/threads/high_resolution_timer.h"
#include "hll_test_support.h"
#include "script_vm/profiler/call_func_profiler.h"
#include "script_vm/profiler/profiler_hot_key_input.h"

namespace {

// A counter the test sets; in microseconds.
class SetClock : public kolm3vm::IProfilerClock {
public:
    std::uint64_t Now() override { return m_now; }
    std::uint64_t GetFrequency() override { return 1000000; }
    std::uint64_t m_now = 0;
};

// A counter that moves on one millisecond each time it is read, so that a
// run's report follows from the order of the calls alone.
class SteppingClock : public kolm3vm::IProfilerClock {
public:
    std::uint64_t Now() override { return m_now++; }
    std::uint64_t GetFrequency() override { return 1000; }
    std::uint64_t m_now = 0;
};

// Collects the debug output while it lives.
class DebugOutput {
public:
    DebugOutput() {
        common::SetDebugLogSink([this](const char* text) { m_text += text; });
    }
    ~DebugOutput() { common::SetDebugLogSink({}); }
    std::string m_text;
};

std::string Line(const char* utf8Name, long long ms, long long share, long long perCall) {
    char line[256];
    std::snprintf(line, sizeof line, common::SJ("%12lld ms | %3lld%% | %12lld μs/回 | %s\n").c_str(), ms,
                  share, perCall, common::SJ(utf8Name).c_str());
    return line;
}

// Functions f, g, h, a nameless one; library 0 Kolm3VM, library 1 a
// component library whose function 4 has no name.
class ProfilerRecords : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        ASSERT_TRUE(assembler.Assemble(R"(
.hll Kolm3VM bool Start
.hll Graph void a
.hll Graph void b
.hll Graph void c
.hll Graph void d
.hll Graph void nameless
.function void f
    RETURN
.function void g
    RETURN
.function void h
    RETURN
.function void 名無し
    RETURN
.main f
)",
                                       image, error))
            << error;
        (*image.functions)[3].name.clear();
        (*image.libraries)[1].functions[4].name.clear();
        const std::vector<std::uint8_t> file = testsupport::CVxbWriter::Build(image);
        ASSERT_TRUE(m_script.LoadImage("code.vxb", file.data(), file.size()));
        m_profiler.Setup(m_script);
    }

    // A call from one time to another (µs).
    void Call(std::int32_t function, std::uint64_t from, std::uint64_t to) {
        m_clock.m_now = from;
        m_profiler.EnterFunction(function);
        m_clock.m_now = to;
        m_profiler.LeaveFunction(function);
    }

    kolm3vm::CJabFile m_script;
    SetClock m_clock;
    kolm3vm::CCallFuncProfiler m_profiler{&m_clock};
};

TEST_F(ProfilerRecords, NamesOfTheRecords) {
    const auto& functions = m_profiler.GetFunctionRecords();
    ASSERT_EQ(functions.size(), 4u);
    EXPECT_EQ(functions[0].m_name, "f");
    EXPECT_EQ(functions[3].m_name, common::SJ("関数[3]"));
    const auto& libraries = m_profiler.GetLibraryRecords();
    ASSERT_EQ(libraries.size(), 2u);
    ASSERT_EQ(libraries[0].size(), 1u);
    EXPECT_EQ(libraries[0][0].m_name, "Kolm3VM.Start");
    ASSERT_EQ(libraries[1].size(), 5u);
    EXPECT_EQ(libraries[1][3].m_name, "Graph.d");
    EXPECT_EQ(libraries[1][4].m_name, "HLL[1, 4]");
}

TEST_F(ProfilerRecords, ReportSortedByTimeWithTheCalledOnesOnly) {
    m_profiler.Reset();
    m_clock.m_now = 0;
    m_profiler.StampStart();
    // f: three calls, 2 ms in all; g: one call of 5 ms; h: none.
    Call(0, 0, 700);
    Call(0, 1000, 1700);
    Call(0, 2000, 2600);
    Call(1, 3000, 8000);
    // Below a millisecond each: 0 ms, listed in record order.
    m_clock.m_now = 100;
    m_profiler.EnterLibrary(1, 4);
    m_profiler.EnterLibrary(0, 0);
    m_clock.m_now = 600;
    m_profiler.LeaveLibrary(0, 0);
    m_profiler.LeaveLibrary(1, 4);
    m_profiler.EnterFunction(3);
    m_profiler.LeaveFunction(3);
    m_clock.m_now = 8000;
    m_profiler.StampStop();

    const std::vector<std::string> expected = {
        common::SJ("総時間リスト\n"), common::SJ("総時間 = 8 ms\n\n"), Line("g", 5, 62, 5000),
        Line("f", 2, 25, 666),        Line("関数[3]", 0, 0, 0),        Line("Kolm3VM.Start", 0, 0, 0),
        Line("HLL[1, 4]", 0, 0, 0),
    };
    EXPECT_EQ(m_profiler.FormatReport(), expected);
    EXPECT_EQ(expected[3], common::SJ("           2 ms |  25% |          666 μs/回 | f\n"));
    EXPECT_NE(expected[3].find("\x83\xCA"), std::string::npos);  // μ in Shift-JIS

    // The debug output gets the same lines.
    DebugOutput output;
    m_profiler.Report();
    std::string all;
    for (const std::string& line : expected)
        all += line;
    EXPECT_EQ(output.m_text, all);
}

TEST_F(ProfilerRecords, RecursionCountsEveryLevelAndResetDropsOpenCalls) {
    m_profiler.Reset();
    m_clock.m_now = 0;
    m_profiler.EnterFunction(0);
    m_clock.m_now = 1000;
    m_profiler.EnterFunction(0);
    m_clock.m_now = 3000;
    m_profiler.LeaveFunction(0);  // the inner level: 2 ms
    m_clock.m_now = 4000;
    m_profiler.LeaveFunction(0);  // the outer level: 4 ms, the inner one's included
    const kolm3vm::CCallFuncCount& f = m_profiler.GetFunctionRecords()[0];
    EXPECT_EQ(f.m_count, 2);
    EXPECT_EQ(f.m_total, 6000u);
    EXPECT_TRUE(f.m_stamps.empty());

    // A call begun before the reset ends without adding anything.
    m_profiler.EnterFunction(1);
    m_profiler.Reset();
    m_clock.m_now = 9000;
    m_profiler.LeaveFunction(1);
    const kolm3vm::CCallFuncCount& g = m_profiler.GetFunctionRecords()[1];
    EXPECT_EQ(g.m_count, 0);
    EXPECT_EQ(g.m_total, 0u);
    EXPECT_EQ(f.m_count, 0);

    // Numbers outside the records are not profiled.
    m_profiler.EnterFunction(4);
    m_profiler.EnterFunction(-1);
    m_profiler.EnterLibrary(1, 5);
    m_profiler.LeaveLibrary(2, 0);
    for (const auto& record : m_profiler.GetFunctionRecords())
        EXPECT_EQ(record.m_count, 0);
}

// The profiler's own clock: times in its records and report agree with the
// performance counter's over the same stretch (within 0.1 %).
TEST_F(ProfilerRecords, ProcessorClockAgreesWithThePerformanceCounter) {
    kolm3vm::CCallFuncProfiler profiler;
    profiler.Setup(m_script);
    profiler.Reset();
    const auto now = [] { return win32only::CHighResolutionTimer::Now(); };
    // Which counter to read is settled outside the stretch.
    kolm3vm::GetProcessorProfilerClock().ReadsCounter();
    const std::int64_t beforeStart = now();
    profiler.StampStart();
    profiler.EnterFunction(1);
    const std::int64_t afterEnter = now();
    // A stretch long enough that the readings around it weigh little.
    while (now() - afterEnter < 50'000'000) {
    }
    const std::int64_t beforeLeave = now();
    profiler.LeaveFunction(1);
    profiler.StampStop();
    const std::int64_t afterStop = now();

    const std::uint64_t frequency = kolm3vm::GetProcessorProfilerClock().GetFrequency();
    ASSERT_GT(frequency, 0u);
    const kolm3vm::CCallFuncCount& g = profiler.GetFunctionRecords()[1];
    EXPECT_EQ(g.m_count, 1);
    const double measured = static_cast<double>(g.m_total) * 1e9 / static_cast<double>(frequency);
    EXPECT_GE(measured, 0.999 * static_cast<double>(beforeLeave - afterEnter));
    EXPECT_LE(measured, 1.001 * static_cast<double>(afterStop - beforeStart));

    // The report's total lies between the stretch's inner and outer readings.
    const std::vector<std::string> report = profiler.FormatReport();
    ASSERT_GE(report.size(), 3u);
    long long total = -1;
    ASSERT_EQ(std::sscanf(report[1].c_str(), common::SJ("総時間 = %lld ms").c_str(), &total), 1) << report[1];
    EXPECT_GE(total, static_cast<long long>(0.999 * static_cast<double>(beforeLeave - afterEnter) / 1e6));
    EXPECT_LE(total, static_cast<long long>(1.001 * static_cast<double>(afterStop - beforeStart) / 1e6));
}

TEST(ProfilerClock, InvariantCounterNeedsBothFlagsOnTheFlagsLine) {
    const struct {
        const char* cpuinfo;
        bool invariant;
    } cases[] = {
        {"processor\t: 0\nflags\t\t: fpu tsc constant_tsc rep_good nonstop_tsc cpuid\nbugs\t\t:\n", true},
        {"flags\t\t: nonstop_tsc constant_tsc", true},
        {"flags\t\t: fpu tsc constant_tsc rep_good cpuid\n", false},
        {"flags\t\t: fpu tsc nonstop_tsc\n", false},
        // Whole words only.
        {"flags\t\t: xconstant_tsc nonstop_tsc\n", false},
        {"flags\t\t: constant_tsc nonstop_tsc_off\n", false},
        // Only the first flags line counts; processors without one have none.
        {"flags\t\t: fpu\nflags\t\t: constant_tsc nonstop_tsc\n", false},
        {"processor\t: 0\nFeatures\t: fp asimd evtstrm\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kolm3vm::HasInvariantCounter(c.cpuinfo), c.invariant) << c.cpuinfo;
}

TEST(ProfilerClock, TicksPerSecondOverLongAndEmptyStretches) {
    // 3 GHz over an hour: ticks × 10^9 is far past 64 bits.
    const std::uint64_t hour = 3'600'000'000'000;
    EXPECT_EQ(kolm3vm::TicksPerSecond(5, 1000, 5 + 3 * hour, 1000 + static_cast<std::int64_t>(hour)),
              3'000'000'000u);
    EXPECT_EQ(kolm3vm::TicksPerSecond(0, 0, 2'500'000, 1'000'000), 2'500'000'000u);
    EXPECT_EQ(kolm3vm::TicksPerSecond(10, 500, 10, 500), 0u);
}

// The machine's calls while the profiler runs: every call path enters and
// leaves its function's record.
class ProfiledRun : public hlltest::HllFixture {
protected:
    static kolm3vm::CJaffaVM* s_vm;
    // Clipboard function 0 does nothing; 1 starts the profiler and 2 stops it.
    static bool Dispatch(int function, kolm3vm::HLLCell*, kolm3vm::HLLCell*) {
        if (function == 1)
            return s_vm->StartProfiler(false);
        if (function == 2)
            return s_vm->StopProfiler();
        return true;
    }
    std::int32_t Count(const std::string& name) {
        const std::int32_t number = m_vm->GetScript().FindFunctionNumber(name);
        EXPECT_GE(number, 0) << name;
        return m_vm->GetProfiler().GetFunctionRecords()[static_cast<std::size_t>(number)].m_count;
    }
    void CountEveryCallPath(bool stepping);
};

kolm3vm::CJaffaVM* ProfiledRun::s_vm = nullptr;

// Stepping: one instruction at a time (the debug loop's way); else the run
// loop until main has returned.
void ProfiledRun::CountEveryCallPath(bool stepping) {
    hlltest::ScopedDispatcher clipboard("Clipboard", &Dispatch);
    ASSERT_TRUE(StartLabelled(R"(
.hll Clipboard void Nothing
.hll Clipboard void Start
.hll Clipboard void Stop
.struct S ctor=S@S dtor=S@~S
.member int value
.endstruct
.global struct:S object
.global int depth
.function void S@S
    RETURN
.function void S@~S
    RETURN
.function void S@poke
    RETURN
.function void plain
    RETURN
; down(n): calls itself until n is 0.
.function void down
    .param int n
    SH_IF_LOC_GT_IMM lc:n 0 again
    RETURN
again:
    SH_LOCALREF lc:n
    PUSH 1
    SUB
    CALLFUNC fn:down
    RETURN
; A local struct: its constructor and destructor run with each call.
.function void withObject
    .local struct:S local
    SH_LOCALCREATE lc:local st:S
    RETURN
.function void work
    CALLFUNC fn:plain
    CALLFUNC fn:plain
    CALLFUNC fn:plain
    PUSH 3
    CALLFUNC fn:down
    SH_GLOBALREF gl:object
    CALLMETHOD fn:S@poke
    CALLFUNC fn:withObject
    CALLHLL hll:Clipboard.Nothing
    RETURN
; The work once before the start, so that the run loop has met its calls
; and returns already, and once profiled.
.function void main
    CALLFUNC fn:work
    CALLHLL hll:Clipboard.Start
    CALLFUNC fn:work
    CALLHLL hll:Clipboard.Stop
done:
    RETURN
.main main
)"));
    s_vm = m_vm;
    SteppingClock clock;
    m_vm->GetProfiler().SetClock(&clock);
    DebugOutput output;
    if (stepping) {
        RunTo("done");
        ASSERT_TRUE(Reached("done"));
    } else {
        ASSERT_TRUE(m_vm->Run());
        EXPECT_TRUE(Shown("main関数の処理が終わりました"));
        EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    }
    EXPECT_FALSE(m_vm->IsProfilerActive());

    EXPECT_EQ(Count("plain"), 3);
    EXPECT_EQ(Count("down"), 4);  // every level of the recursion
    EXPECT_EQ(Count("S@poke"), 1);
    EXPECT_EQ(Count("withObject"), 1);
    EXPECT_EQ(Count("S@S"), 1);
    EXPECT_EQ(Count("S@~S"), 1);
    EXPECT_EQ(Count("work"), 1);
    EXPECT_EQ(Count("main"), 0);  // begun before the start
    const auto& libraries = m_vm->GetProfiler().GetLibraryRecords();
    EXPECT_EQ(libraries[0][0].m_count, 1);
    EXPECT_EQ(libraries[0][1].m_count, 0);  // the start's own call began before it
    EXPECT_EQ(libraries[0][2].m_count, 1);
    // Every call that ended was timed: no stamp is left but the stop's own.
    for (const auto& record : m_vm->GetProfiler().GetFunctionRecords())
        EXPECT_TRUE(record.m_stamps.empty()) << record.m_name;
    EXPECT_EQ(libraries[0][2].m_stamps.size(), 1u);

    // The clock moved on with each reading: the start at 0; work 1-26 with
    // plain 2-3, 4-5, 6-7; down 8, 9, 10, 11 in and 12, 13, 14, 15 out
    // (every level counts); S@poke 16-17; withObject 18-21 with its object's
    // constructor 19-20 (its destructor 22-23 runs as its page goes); Nothing
    // 24-25; the stop's call 27 and the stop 28.
    const std::vector<std::string> report = {
        common::SJ("総時間リスト\n"),    common::SJ("総時間 = 28 ms\n\n"),
        Line("work", 25, 89, 25000),     Line("down", 16, 57, 4000),
        Line("plain", 3, 10, 1000),      Line("withObject", 3, 10, 3000),
        Line("S@S", 1, 3, 1000),         Line("S@~S", 1, 3, 1000),
        Line("S@poke", 1, 3, 1000),      Line("Clipboard.Nothing", 1, 3, 1000),
        Line("Clipboard.Stop", 0, 0, 0),
    };
    std::string expected;
    for (const std::string& line : report)
        expected += line;
    EXPECT_EQ(output.m_text, expected);
}

TEST_F(ProfiledRun, EveryCallPathIsCountedWhileStepping) {
    CountEveryCallPath(true);
}

TEST_F(ProfiledRun, EveryCallPathIsCountedByTheRunLoop) {
    CountEveryCallPath(false);
}

TEST_F(ProfiledRun, StartAndStopAnswerFalseWhenAlreadyOnOrOff) {
    ASSERT_TRUE(StartSource(".function void main\nRETURN\n.main main\n"));
    DebugOutput output;
    EXPECT_FALSE(m_vm->StopProfiler());
    EXPECT_TRUE(output.m_text.empty());  // no report
    EXPECT_TRUE(m_vm->StartProfiler(false));
    EXPECT_FALSE(m_vm->StartProfiler(false));
    EXPECT_TRUE(m_vm->StopProfiler());
    EXPECT_NE(output.m_text.find(common::SJ("総時間リスト")), std::string::npos);

    // The hot keys stop only a profiler they started.
    m_vm->CheckProfilerHotKeys(true);
    EXPECT_TRUE(m_vm->IsProfilerActive());
    m_vm->CheckProfilerHotKeys(true);
    EXPECT_TRUE(m_vm->IsProfilerActive());
    m_vm->CheckProfilerHotKeys(false);
    EXPECT_FALSE(m_vm->IsProfilerActive());
    EXPECT_TRUE(m_vm->StartProfiler(false));
    m_vm->CheckProfilerHotKeys(false);
    EXPECT_TRUE(m_vm->IsProfilerActive());
}

// Input for the hot keys that records what was asked.
class HotKeyInput : public kolm3vm::IProfilerHotKeyInput {
public:
    bool BindInput() override {
        m_asked.push_back("bind");
        return m_bound;
    }
    bool IsWindowActive() override {
        m_asked.push_back("active");
        return m_active;
    }
    bool IsKeyHeld(int key) override {
        m_asked.push_back(std::to_string(key));
        return key == 0xBA ? m_first : key == 0xBB && m_second;
    }
    bool m_bound = true, m_active = true, m_first = true, m_second = true;
    std::vector<std::string> m_asked;
};

TEST(ProfilerHotKeys, BothKeysDownWhileBoundAndActive) {
    struct Case {
        bool bound, active, first, second, down;
        std::vector<std::string> asked;
    };
    const std::vector<std::string> both = {"bind", "active", "186", "bind", "active", "187"};
    const std::vector<Case> cases = {
        {true, true, true, true, true, both},
        {true, true, true, false, false, both},
        // The second key is looked at only when the first is down.
        {true, true, false, true, false, {"bind", "active", "186"}},
        {true, false, true, true, false, {"bind", "active"}},
        {false, true, true, true, false, {"bind"}},
    };
    for (const Case& c : cases) {
        HotKeyInput input;
        input.m_bound = c.bound;
        input.m_active = c.active;
        input.m_first = c.first;
        input.m_second = c.second;
        EXPECT_EQ(kolm3vm::AreProfilerHotKeysDown(&input), c.down);
        EXPECT_EQ(input.m_asked, c.asked);
    }
    // Without input (no input engine in the program) the keys are never down.
    EXPECT_FALSE(kolm3vm::AreProfilerHotKeysDown(nullptr));
}

}  // namespace
