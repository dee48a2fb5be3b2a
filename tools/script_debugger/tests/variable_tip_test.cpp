/*
 * Checks the text of variable tips against values in a running script. The script sets its globals
 * and recurses, the debugger stops inside the calls, and hand-made records ask for tips on the
 * live pages. The steps run in order, one at a stop, so their order has to follow the recursion.
 * Later steps also write values straight into the machine's memory before comparing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "debugger_fixture.h"
#include "foundation/memory/i_memory.h"
#include "foundation/text/sjis_literal.h"
#include "tools/script_debugger/variable_tip.h"

namespace dpanalysis::test {
namespace {

// Functions: 0 "0", 1 r, 2 main. Globals: 0 gi, 1 gf, 2 gs, 3 gb, 4 gp, 5 ga,
// 6 gab. r recurses from n = 2 to 0 and keeps v = n + 10.
const char* kTipScript = R"(
.keyc 42
.struct Pt
.member int a
.member float bb
.endstruct
.global int gi
.global float gf
.global string gs
.global bool gb
.global struct:Pt gp
.global array@int ga
.global array@bool gab
.gset gi 5
.gset gf 2.5
.gset gs "hi"
.gset gb 1
.function void 0
    RETURN
.source t.txt
.function void r
    .param int n
    .local int v
.line 1
    PUSHLOCALPAGE
    PUSH lc:v
    SH_LOCALREF lc:n
    PUSH 10
    ADD
    ASSIGN
    POP
.line 2
    SH_IF_LOC_GE_IMM lc:n 1 recurse
    RETURN
.line 3
recurse:
    SH_LOCALREF lc:n
    PUSH 1
    SUB
    CALLFUNC fn:r
    RETURN
.function void main
    .local int p0
    .local int p1
.line 5
    PUSHGLOBALPAGE
    PUSH gl:ga
    PUSH 25
    PUSH 1
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:gab
    PUSH 3
    PUSH 1
    A_ALLOC
    PUSH 2
    CALLFUNC fn:r
.line 6
    RETURN
.line 7
    RETURN
.main main
)";

// Builds a record by hand, so the debug information need not describe the variable. Kind 0 makes a
// global, 1 a local and 2 a constant; for a local, index is the slot in the frame of function.
CVarSourceRecord Record(std::int32_t kind, const char* name, std::int32_t type, std::int32_t index,
                        std::int32_t function = -1) {
    CVarSourceRecord r;
    r.m_kind = kind;
    r.m_name = name;
    r.m_type = type;
    r.m_index = index;
    r.m_function = function;
    // Set on all records, though only the struct cases gp and KS print it.
    r.m_structName = "Pt";
    return r;
}

class VariableTips : public DebuggerFixture {
protected:
    void SetUp() override {
        testsupport::DebugInfoDescription info;
        // Seven lines, so that the highest line number the script marks, 7, exists in the source.
        info.sources = {{"t.txt", "1\n2\n3\n4\n5\n6\n7", {}}};
        Start(kTipScript, info);
    }
    // The page in slot i of a page, and a page's block as slots.
    std::int32_t* Slots(std::int32_t page) {
        // Null when the page has no memory. Otherwise the pointer leads into the machine's own
        // block, so a write through it changes the live value.
        IMemory* memory = m_app.GetDebugVM().GetPage()->GetPageMemory(page);
        return memory ? reinterpret_cast<std::int32_t*>(memory->GetBuffer()) : nullptr;
    }
    std::string Tip(const CVarSourceRecord& r) { return GetTipText(r, m_app.GetDebugVM()); }
};

TEST_F(VariableTips, ReadLiveValuesOfEveryKind) {
    Break(0, 2);
    int hits = 0;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        ++hits;
        // The first call: the recursion's outermost local.
        EXPECT_EQ(Tip(Record(1, "v", 10, 1, 1)), common::SJ("ﾛｰｶﾙ ") + "int v = 12");
        m_app.OnCommand(kCommandResume);
    });
    // The second stop, with v = 11, is only passed to reach the deepest call.
    steps.push_back([&] { m_app.OnCommand(kCommandResume); });
    steps.push_back([&] {
        IVMDebugPage3* page = m_app.GetDebugVM().GetPage();
        const std::int32_t globals = page->GetGlobalPageIndex();
        // The slots of gp and ga hold page numbers, so a second lookup reaches their contents.
        // main allocates ga before it calls r, so the array exists at this stop.
        const std::int32_t pt = Slots(globals)[4], ga = Slots(globals)[5];
        std::int32_t* point = Slots(pt);
        ASSERT_NE(point, nullptr);
        point[0] = 1;
        const float two = 2.0f;
        // A slot is an integer; copying the bits keeps the float, where an assignment would store
        // the integer 2.
        std::memcpy(&point[1], &two, 4);
        std::int32_t* array = Slots(ga);
        for (int i = 0; i < 25; ++i)
            array[i] = i * 10;
        // Breaks the pattern of tens: the ref case must show this 9, not 30.
        array[3] = 9;
        // main's two plain slots stand in for a reference: page, element.
        const std::int32_t mainFrame = page->GetCallPage(3);
        Slots(mainFrame)[0] = ga;
        // The case p1 reads this same slot back as a plain int 3.
        Slots(mainFrame)[1] = 3;

        const std::string global = common::SJ("ｸﾞﾛｰﾊﾞﾙ "), local = common::SJ("ﾛｰｶﾙ ");
        struct Case {
            CVarSourceRecord record;
            std::string tip;
        };
        // A string constant's text comes from the record itself, not from a page.
        CVarSourceRecord constant = Record(2, "K", 12, 0);
        constant.m_stringValue = "txt";
        CVarSourceRecord constantStruct = Record(2, "KS", 13, 0);
        std::string arrayText = "{\n";
        for (int i = 0; i < 25; ++i) {
            const std::string e = std::to_string(i == 3 ? 9 : i * 10);
            // Pads to three characters and adds a space, ten numbers to a row: 9 takes up as much
            // room as 240. The subtraction needs numbers of at most three digits.
            arrayText += e + std::string(3 - e.size(), ' ') + " ";
            if (i % 10 == 9)
                arrayText += "\n";
        }
        arrayText += "\n}";
        const Case cases[] = {
            {Record(1, "v", 10, 1, 1), local + "int v = 10"},   // the most recent call
            {Record(1, "p1", 10, 1, 2), local + "int p1 = 3"},  // main's frame, three calls down
            {Record(1, "w", 10, 1, 7), local + "int w = ?"},    // not on the stack
            {Record(0, "gi", 10, 0), global + "int gi = 5"},
            {Record(0, "gf", 11, 1), global + "float gf = 2.500000"},
            {Record(0, "gs", 12, 2), global + "string gs = \"hi\""},
            {Record(0, "gb", 47, 3), global + "bool gb = true"},
            {Record(0, "gp", 13, 4), global + "Pt gp = {\nint a    : 1\nfloat bb : 2.000000\n}"},
            {Record(0, "ga", 14, 5), global + "array@int ga = " + arrayText},
            {Record(0, "gab", 50, 6), global + "array@bool gab = {\n   \n}"},
            {Record(0, "gx", 18, 0), global + "ref int gx = ?"},
            {Record(1, "ri", 18, 0, 2), local + "ref int ri = Pointer(" + std::to_string(ga) + ", 3) -> 9"},
            {Record(1, "dg", 63, 0, 2), local + "delegate dg = [8]"},
            {Record(1, "bad", 14, 7, 2), local + "array@int bad = ?"},  // past the frame's block
            {constant, "const string K = \"txt\""},
            {constantStruct, "const Pt KS = ?"},
            {Record(9, "odd", 10, 0), "?"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Tip(c.record), c.tip) << c.record.m_name;

        // A string page whose block holds no NUL: read up to the block's end.
        std::memset(array, 'A', 100);
        // Slot 0 of main still holds ga's page number, so the string record reads the array: 25
        // slots of 4 bytes give 100 letters. This comes after the table because the fill destroys
        // the numbers ga is checked for.
        EXPECT_EQ(Tip(Record(1, "s", 12, 0, 2)), local + "string s = \"" + std::string(100, 'A') + "\"");
    });
    RunSteps(steps);
    // Only the first step counts, so 1 shows that the breakpoint was reached.
    EXPECT_EQ(hits, 1);
}

}  // namespace
}  // namespace dpanalysis::test
