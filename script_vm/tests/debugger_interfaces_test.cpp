#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "vm_test_support.h"

namespace {

// Functions: 0 "0", 1 Point@move, 2 helper, 3 main. Struct 0 Point. Globals:
// 0 カウンタ, 1 text, 2 pt, 3 grid.
const char* kDebugScript = R"(
.keyc 42
.struct Point
.member int x
.member string label
.endstruct
.global int カウンタ
.global string text
.global struct:Point pt
.global array@int/2 grid
.function void 0
    RETURN
.function void Point@move
    .param int dx
inMethod:
    SH_MEM_ASSIGN_IMM mb:Point.x 9
    RETURN
.function int helper
    .param int a
    .param float b
    .local string s
    PUSH 0
    RETURN
.function void main
    .local int i
first:
    SH_GLOBAL_ASSIGN_IMM gl:カウンタ 1
    SH_GLOBAL_ASSIGN_IMM gl:カウンタ 2
    SH_GLOBALREF gl:pt
    PUSH 3
    CALLMETHOD fn:Point@move
    RETURN
.main main
)";

// A developer tool for the tests: its trace callback counts the calls and
// runs what the test asks of it.
class TestTool : public IVMTraceCallback {
public:
    bool Trace(int codeOffset) override {
        m_offsets.push_back(codeOffset);
        if (m_onTrace)
            m_onTrace(codeOffset);
        return true;
    }
    std::vector<int> m_offsets;
    std::function<void(int)> m_onTrace;
};

class DebuggerInterfaces : public vmtest::VmFixture {
protected:
    // Starts the script with a debug file of that key (none for -1).
    bool StartWithKey(std::int32_t debugKey, const char* source = kDebugScript) {
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        EXPECT_TRUE(assembler.Assemble(source, image, error)) << error;
        m_labels = assembler.GetLabels();
        const auto debugInfo = testsupport::BuildDebugInfoHead(debugKey);
        std::filesystem::remove(m_folder.File("code.DebugA"));
        if (!Start(testsupport::CVxbWriter::Build(image), debugKey >= 0 ? &debugInfo : nullptr))
            return false;
        m_debug = static_cast<IVMDebug*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebug));
        m_page = static_cast<IVMDebugPage3*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugPage3));
        m_jab = static_cast<IVMDebugJabFile*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugJabFile));
        m_tracer = static_cast<IVMSetTraceCallback*>(m_vm->QueryInterface(kolm3vm::kIID_IVMSetTraceCallback));
        return m_debug && m_page && m_jab && m_tracer;
    }
    std::int32_t GlobalSlot(std::int32_t slot) {
        std::int32_t value = -1;
        const kolm3vm::CPage* global = m_vm->GetPageManager().GetPage(m_vm->GetGlobalPageNumber());
        EXPECT_TRUE(global && global->GetInt(slot, value));
        return value;
    }
    // Runs the machine; each pump of the message loop runs the next action,
    // and the pump after the last one closes the window.
    void RunWithPumps(std::vector<std::function<void()>> actions) {
        std::size_t next = 0;
        m_main.m_pump = [&] {
            if (next == actions.size())
                return false;
            actions[next++]();
            return true;
        };
        ASSERT_TRUE(m_vm->Run());
        EXPECT_EQ(next, actions.size());
    }

    std::map<std::string, std::int32_t> m_labels;
    IVMDebug* m_debug = nullptr;
    IVMDebugPage3* m_page = nullptr;
    IVMDebugJabFile* m_jab = nullptr;
    IVMSetTraceCallback* m_tracer = nullptr;
    TestTool m_tool;
};

std::string Text(const char* text) {
    return text ? text : "(null)";
}

TEST_F(DebuggerInterfaces, AnsweredOnlyWhenTheKeysAgree) {
    const GUID ids[] = {kolm3vm::kIID_IVMDebug, kolm3vm::kIID_IVMDebugPage, kolm3vm::kIID_IVMDebugPage2,
                        kolm3vm::kIID_IVMDebugPage3, kolm3vm::kIID_IVMDebugJabFile};
    ASSERT_TRUE(StartWithKey(42));
    auto* page = static_cast<IVMDebugPage*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugPage));
    // One object behind the three page interfaces.
    EXPECT_EQ(page, static_cast<IVMDebugPage*>(m_page));
    EXPECT_EQ(static_cast<IVMDebugPage2*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugPage2)),
              static_cast<IVMDebugPage2*>(m_page));
    m_vm->Release();
    m_vm = nullptr;

    // A debug file of another key: none of the five.
    EXPECT_FALSE(StartWithKey(7));
    for (const GUID& id : ids)
        EXPECT_EQ(m_vm->QueryInterface(id), nullptr);
    m_vm->Release();
    m_vm = nullptr;

    // No debug file and no key: both keys are 0, so the interfaces are there,
    // but the machine is not in debug mode and Break does not halt it.
    ASSERT_TRUE(StartWithKey(-1, R"(
.function void main
    RETURN
.main main
)"));
    EXPECT_FALSE(m_vm->IsDebugMode());
    EXPECT_FALSE(m_debug->Break());
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_RUNNING);
    m_vm->Release();
    m_vm = nullptr;

    // No debug file, but a key in the script: no interfaces.
    EXPECT_FALSE(StartWithKey(-1));
    for (const GUID& id : ids)
        EXPECT_EQ(m_vm->QueryInterface(id), nullptr);
}

// Everything the tools can ask while main is about to run its first
// instruction, against the assembled source.
TEST_F(DebuggerInterfaces, ViewsOfTheHeapTheStacksAndTheScript) {
    ASSERT_TRUE(StartWithKey(42));
    const int mainPage = m_vm->GetLocalPageStack().At(1);
    const int global = m_vm->GetGlobalPageNumber();
    const int text = GlobalSlot(1);
    const int pt = GlobalSlot(2);
    const int grid = GlobalSlot(3);
    const int sizes[] = {2, 3};
    ASSERT_TRUE(kolm3vm::GetArrayView(m_vm->GetPageManager().GetPage(grid))->Alloc(sizes, 2));
    const int tableSize = m_page->GetPageNumof();
    ASSERT_GT(tableSize, grid);
    int freeNumber = -1;
    for (int i = 0; i < tableSize && freeNumber < 0; ++i) {
        if (!m_vm->GetPageManager().GetPage(i))
            freeNumber = i;
    }

    struct Case {
        const char* what;
        std::function<std::string()> query;
        std::string expected;
    };
    auto number = [](int value) { return std::to_string(value); };
    const std::vector<Case> cases = {
        {"IP at main's start", [&] { return number(m_debug->GetIP()); }, number(m_labels["first"])},
        // Frames: the bottom entry and main's page.
        {"call depth in main", [&] { return number(m_page->GetCallDepth()); }, "2"},
        {"call page 0", [&] { return number(m_page->GetCallPage(0)); }, number(mainPage)},
        {"call page 1 (bottom)", [&] { return number(m_page->GetCallPage(1)); }, "-1"},
        {"call page 2 (none)", [&] { return number(m_page->GetCallPage(2)); }, "-1"},
        {"call page -1", [&] { return number(m_page->GetCallPage(-1)); }, "-1"},
        {"local page", [&] { return number(m_page->GetLocalPage()); }, number(mainPage)},
        {"local page 2", [&] { return number(m_page->GetLocalPage2()); }, number(mainPage)},
        {"main's page kind", [&] { return number(m_page->GetPageType(mainPage)); }, "1"},
        {"main's page owner", [&] { return number(m_page->GetPageStructType(mainPage)); }, "3"},
        // No method runs.
        {"struct page", [&] { return number(m_page->GetStructPage()); }, "-1"},
        {"struct stack depth", [&] { return number(m_page->GetStructStackDepth()); }, "0"},
        {"struct stack entry 0", [&] { return number(m_page->GetStructStackEntry(0)); }, "-1"},
        // Pages.
        {"global page", [&] { return number(m_page->GetGlobalPageIndex()); }, number(global)},
        {"global page owner", [&] { return number(m_page->GetPageStructType(global)); }, "5"},
        {"string held once", [&] { return number(m_page->GetPageRefCount(text)); }, "1"},
        {"string kind", [&] { return number(m_page->GetPageType(text)); }, "2"},
        {"struct kind", [&] { return number(m_page->GetPageType(pt)); }, "4"},
        {"struct owner", [&] { return number(m_page->GetPageStructType(pt)); }, "4"},
        {"struct number", [&] { return number(m_page->GetPageStructTypeRel(pt)); }, "0"},
        {"string owner", [&] { return number(m_page->GetPageStructTypeRel(text)); }, "-1"},
        {"array kind", [&] { return number(m_page->GetPageType(grid)); }, "3"},
        {"array type", [&] { return number(m_page->GetArrayType(grid)); }, "14"},
        {"array struct type", [&] { return number(m_page->GetArrayStructType(grid)); }, "-1"},
        {"array sub-dimensions", [&] { return number(m_page->GetSubDimensionCount(grid)); }, "1"},
        {"this page of main", [&] { return number(m_page->GetPageThisPage(mainPage)); }, "-1"},
        {"memory of a page", [&] { return number(m_page->GetPageMemory(text) != nullptr); }, "1"},
        // Numbers that name no page.
        {"memory of -1", [&] { return number(m_page->GetPageMemory(-1) != nullptr); }, "0"},
        {"memory past the table", [&] { return number(m_page->GetPageMemory(tableSize) != nullptr); }, "0"},
        {"kind past the table", [&] { return number(m_page->GetPageType(tableSize)); }, "-1"},
        {"ref count of -1", [&] { return number(m_page->GetPageRefCount(-1)); }, "-1"},
        {"owner of -5", [&] { return number(m_page->GetPageStructTypeRel(-5)); }, "-1"},
        {"kind of a free number",
         [&] { return freeNumber < 0 ? std::string("-1") : number(m_page->GetPageType(freeNumber)); }, "-1"},
        // The compiled script.
        {"function 3", [&] { return Text(m_jab->GetFunctionName(3)); }, "main"},
        {"function 4", [&] { return Text(m_jab->GetFunctionName(4)); }, "(null)"},
        {"function -1", [&] { return Text(m_jab->GetFunctionName(-1)); }, "(null)"},
        {"struct 0", [&] { return Text(m_jab->GetStructName(0)); }, "Point"},
        {"struct 1", [&] { return Text(m_jab->GetStructName(1)); }, "(null)"},
        {"locals of helper", [&] { return number(m_jab->GetLocalNumof(2)); }, "3"},
        {"locals of function 4", [&] { return number(m_jab->GetLocalNumof(4)); }, "-1"},
        {"helper local 1 type", [&] { return number(m_jab->GetLocalType(2, 1)); }, "11"},
        {"helper local 2 type", [&] { return number(m_jab->GetLocalType(2, 2)); }, "12"},
        {"helper local 3 type", [&] { return number(m_jab->GetLocalType(2, 3)); }, "-1"},
        {"helper local 0 name", [&] { return Text(m_jab->GetLocalName(2, 0)); }, "a"},
        {"helper local -1 name", [&] { return Text(m_jab->GetLocalName(2, -1)); }, "(null)"},
        {"local of function 9", [&] { return Text(m_jab->GetLocalName(9, 0)); }, "(null)"},
        {"globals", [&] { return number(m_jab->GetGlobalNumof()); }, "4"},
        {"global 0 name", [&] { return Text(m_jab->GetGlobalName(0)); }, common::SJ("カウンタ")},
        {"global 2 type", [&] { return number(m_jab->GetGlobalType(2)); }, "13"},
        {"global 3 type", [&] { return number(m_jab->GetGlobalType(3)); }, "14"},
        {"global 4 type", [&] { return number(m_jab->GetGlobalType(4)); }, "-1"},
        {"global 4 name", [&] { return Text(m_jab->GetGlobalName(4)); }, "(null)"},
        {"members of Point", [&] { return number(m_jab->GetMemberNumof(0)); }, "2"},
        {"members of struct 1", [&] { return number(m_jab->GetMemberNumof(1)); }, "0"},
        {"members of struct -1", [&] { return number(m_jab->GetMemberNumof(-1)); }, "0"},
        {"member 1 type", [&] { return number(m_jab->GetMemberType(0, 1)); }, "12"},
        {"member 2 type", [&] { return number(m_jab->GetMemberType(0, 2)); }, "-1"},
        {"member 0 name", [&] { return Text(m_jab->GetMemberName(0, 0)); }, "x"},
        {"member of struct 1", [&] { return Text(m_jab->GetMemberName(1, 0)); }, "(null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.query(), c.expected) << c.what;
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(DebuggerInterfaces, BreakWhileHaltedOnlyClearsStepping) {
    ASSERT_TRUE(StartWithKey(42));
    // Installing a tool halts the machine in debug mode; stepping stays on.
    EXPECT_TRUE(m_tracer->SetTraceCallback(&m_tool));
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_HALTED);
    EXPECT_TRUE(m_vm->GetDebuggerRunning());
    EXPECT_TRUE(m_debug->Break());
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_HALTED);
    EXPECT_FALSE(m_vm->GetDebuggerRunning());
    EXPECT_EQ(m_debug->GetIP(), m_labels["first"]);
}

// A tool breaks from the script's own pump: the run loop leaves the running
// script right after that instruction, and from then on only the debug loop
// pumps, with the instruction pointer held until the tool steps.
TEST_F(DebuggerInterfaces, BreakFromThePumpHaltsTheRunningScript) {
    ASSERT_TRUE(StartWithKey(42, R"(
.keyc 42
.global int count
.function void main
loop:
    PUSHGLOBALPAGE
    PUSH gl:count
    INC
    CALLSYS 20
after:
    JUMP loop
.main main
)"));
    const int after = m_labels["after"];
    RunWithPumps({
        [&] {
            EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_RUNNING);
            EXPECT_EQ(GlobalSlot(0), 1);
            EXPECT_TRUE(m_debug->Break());
        },
        [&] {
            EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_HALTED);
            EXPECT_EQ(m_debug->GetIP(), after);
            EXPECT_EQ(GlobalSlot(0), 1);
        },
        [&] {
            // Pumped again without a step: nothing ran.
            EXPECT_EQ(m_debug->GetIP(), after);
            EXPECT_EQ(GlobalSlot(0), 1);
        },
    });
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_STOPPED);
}

TEST_F(DebuggerInterfaces, StepOverRunsOneInstructionAndOneTrace) {
    ASSERT_TRUE(StartWithKey(42));
    ASSERT_TRUE(m_tracer->SetTraceCallback(&m_tool));
    m_debug->Break();
    const int first = m_labels["first"];
    RunWithPumps({
        [&] {
            EXPECT_EQ(m_debug->GetIP(), first);
            EXPECT_EQ(GlobalSlot(0), 0);
            m_debug->StepOver();
        },
        [&] {
            // SH_GLOBAL_ASSIGN_IMM: an opcode and two operands.
            EXPECT_EQ(m_debug->GetIP(), first + 10);
            EXPECT_EQ(GlobalSlot(0), 1);
            EXPECT_EQ(m_tool.m_offsets, std::vector<int>{first + 10});
            EXPECT_FALSE(m_vm->GetDebuggerRunning());
            m_debug->StepOver();
        },
        [&] {
            EXPECT_EQ(GlobalSlot(0), 2);
            EXPECT_EQ(m_tool.m_offsets.size(), 2u);
        },
    });
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_STOPPED);
}

// A step asked for in the pump of a traced run whose callback wants no offset
// runs one instruction, and the debug loop pumps next.
TEST_F(DebuggerInterfaces, StepFromTheTracedRunsPumpRunsOneInstruction) {
    ASSERT_TRUE(StartWithKey(42, R"(
.keyc 42
.function void main
    .local int i
loop:
    SH_LOCALINC lc:i
    JUMP loop
.main main
)"));
    auto* filter = static_cast<IVMTraceFilter*>(m_vm->QueryInterface(kolm3vm::kIID_IVMTraceFilter));
    ASSERT_NE(filter, nullptr);
    const std::array<std::uint64_t, 16> none{};
    filter->SetTraceFilter(&m_tool, none.data(), 1023, 0, 0);
    ASSERT_TRUE(m_tracer->SetTraceCallback(&m_tool));
    auto count = [&] {
        const kolm3vm::CPage* local = m_vm->GetPageManager().GetPage(m_page->GetLocalPage());
        std::int32_t i = -1;
        EXPECT_TRUE(local && local->GetInt(0, i));
        return i;
    };
    std::int32_t before = -1;
    RunWithPumps({
        [&] {
            EXPECT_TRUE(m_vm->GetDebuggerRunning());
            before = count();
            m_debug->StepOver();
        },
        [&] {
            EXPECT_FALSE(m_vm->GetDebuggerRunning());
            EXPECT_LE(count() - before, 1);
        },
    });
}

// StepIn runs on until the tool breaks in its trace callback: there the
// frame stacks show the method call.
TEST_F(DebuggerInterfaces, StepInRunsUntilTheToolBreaksInsideAMethod) {
    ASSERT_TRUE(StartWithKey(42));
    ASSERT_TRUE(m_tracer->SetTraceCallback(&m_tool));
    const int pt = GlobalSlot(2);
    const int mainPage = m_vm->GetLocalPageStack().At(1);
    m_tool.m_onTrace = [&](int offset) {
        if (offset == m_labels["inMethod"])
            m_debug->Break();
    };
    // Stepping is on from the start: the debug loop steps before it pumps.
    RunWithPumps({[&] {
        EXPECT_EQ(m_debug->GetIP(), m_labels["inMethod"]);
        EXPECT_EQ(m_page->GetCallDepth(), 3);
        EXPECT_EQ(m_page->GetCallPage(1), mainPage);
        const int methodPage = m_page->GetLocalPage();
        EXPECT_EQ(m_page->GetPageThisPage(methodPage), pt);
        EXPECT_EQ(m_page->GetStructPage(), pt);
        EXPECT_EQ(m_page->GetStructStackDepth(), 1);
        EXPECT_EQ(m_page->GetStructStackEntry(0), pt);
        EXPECT_EQ(m_page->GetStructStackEntry(1), -1);
        // The object is held by the global and by the running method.
        EXPECT_EQ(m_page->GetPageRefCount(pt), 2);
        m_debug->StepIn();
    }});
    // Five instructions to the method, and the rest run after the last pump
    // asked to step on, until the window closed.
    ASSERT_GE(m_tool.m_offsets.size(), 5u);
    EXPECT_EQ(m_tool.m_offsets[4], m_labels["inMethod"]);
}

// A callback's filter spares the calls at offsets in its skipped range or
// whose bits are clear, only while that callback is installed; the message
// pump keeps its turn every 32 instructions whether the calls are made or not.
TEST_F(DebuggerInterfaces, TraceFilterSkipsOnlyItsOwnCallbacksClearOffsets) {
    const char* source = R"(
.keyc 42
.global int count
.function void main
loop:
    PUSHGLOBALPAGE
    PUSH gl:count
    INC
jump:
    JUMP loop
.main main
)";
    struct Case {
        const char* what;
        bool ownFilter;  // set for the installed callback, or for another one
        bool withBits;   // the bit of the offset after INC only
        std::uint32_t mask;
        bool skipRange;  // from the loop's start up to the offset after INC
        bool onlyJump;   // calls only after INC, else after each instruction
    };
    const Case cases[] = {
        {"its own bits", true, true, 1023, false, true},
        {"its own range", true, false, 0, true, true},
        {"no bits and no range", true, false, 0, false, false},
        {"another callback's bits and range", false, true, 1023, true, false},
        {"a mask that is no power of two less one", true, true, 1000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartWithKey(42, source));
        auto* filter = static_cast<IVMTraceFilter*>(m_vm->QueryInterface(kolm3vm::kIID_IVMTraceFilter));
        ASSERT_NE(filter, nullptr);
        const auto jump = static_cast<std::uint32_t>(m_labels["jump"]);
        ASSERT_LT(jump, 1000u);
        std::array<std::uint64_t, 16> bits{};
        bits[jump >> 6] |= std::uint64_t{1} << (jump & 63);
        TestTool tool, other;
        // Set before the callback is installed, as the debugger does.
        const auto loop = static_cast<std::uint32_t>(m_labels["loop"]);
        filter->SetTraceFilter(c.ownFilter ? &tool : &other, c.withBits ? bits.data() : nullptr, c.mask,
                               c.skipRange ? loop : 0, c.skipRange ? jump : 0);
        ASSERT_TRUE(m_tracer->SetTraceCallback(&tool));
        // One PUSHGLOBALPAGE, PUSH, INC, JUMP round adds 1: eight rounds a pump.
        std::vector<std::int32_t> counts;
        auto pump = [&] { counts.push_back(GlobalSlot(0)); };
        RunWithPumps({pump, pump, pump});
        EXPECT_EQ(counts, (std::vector<std::int32_t>{8, 16, 24}));
        const std::size_t atJump = std::count(tool.m_offsets.begin(), tool.m_offsets.end(), m_labels["jump"]);
        EXPECT_EQ(atJump, 32u);
        EXPECT_EQ(tool.m_offsets.size(), c.onlyJump ? 32u : 128u);
        EXPECT_TRUE(other.m_offsets.empty());
        m_tracer->SetTraceCallback(nullptr);
        m_vm->Release();
        m_vm = nullptr;
    }
}

// A traced run takes a statement on a local in one step only where the
// callback wants none of the offsets inside it: the calls made, the values
// seen at each pump and the pump's turn every 32 instructions are those of a
// run that stops after every instruction.
TEST_F(DebuggerInterfaces, TracedStatementOnALocalKeepsEveryWantedCallAndThePumpsTurn) {
    const char* source = R"(
.keyc 42
.function void main
    .local int sum
    .local int i
loop:
    PUSHLOCALPAGE
    PUSH lc:sum
    SH_LOCALREF lc:i
    PUSH 7
    ADD
inner:
    PLUSA
    POP
    SH_LOCALINC lc:i
jump:
    JUMP loop
.main main
)";
    struct Run {
        std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // i and sum at each pump
        std::vector<int> offsets;
    };
    // The callback wants every offset, the one after the jump, or one inside the statement.
    auto run = [&](const char* wanted) {
        Run result;
        EXPECT_TRUE(StartWithKey(42, source));
        auto* filter = static_cast<IVMTraceFilter*>(m_vm->QueryInterface(kolm3vm::kIID_IVMTraceFilter));
        EXPECT_NE(filter, nullptr);
        std::array<std::uint64_t, 16> bits{};
        if (wanted) {
            const auto offset = static_cast<std::uint32_t>(m_labels[wanted]);
            bits[offset >> 6] |= std::uint64_t{1} << (offset & 63);
        }
        TestTool tool;
        if (filter && wanted)
            filter->SetTraceFilter(&tool, bits.data(), 1023, 0, 0);
        EXPECT_TRUE(m_tracer->SetTraceCallback(&tool));
        auto pump = [&] {
            const kolm3vm::CPage* local = m_vm->GetPageManager().GetPage(m_page->GetLocalPage());
            std::int32_t sum = -1, i = -1;
            EXPECT_TRUE(local && local->GetInt(0, sum) && local->GetInt(1, i));
            result.seen.push_back({i, sum});
        };
        RunWithPumps({pump, pump, pump, pump, pump});
        result.offsets = tool.m_offsets;
        m_tracer->SetTraceCallback(nullptr);
        m_vm->Release();
        m_vm = nullptr;
        return result;
    };
    const Run every = run(nullptr);
    ASSERT_EQ(every.seen.size(), 5u);
    EXPECT_NE(every.seen.back(), every.seen.front());
    for (const char* wanted : {"jump", "inner"}) {
        SCOPED_TRACE(wanted);
        const Run filtered = run(wanted);
        EXPECT_EQ(filtered.seen, every.seen);
        std::vector<int> expected;
        std::copy_if(every.offsets.begin(), every.offsets.end(), std::back_inserter(expected),
                     [&](int offset) { return offset == m_labels[wanted]; });
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(filtered.offsets, expected);
    }
}

}  // namespace
