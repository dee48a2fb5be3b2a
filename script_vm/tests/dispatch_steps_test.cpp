// The run loop joins instructions into one step and carries out
// plain calls itself; stepping one instruction at a time does neither. Each
// script here runs both ways, in machines of its own, and the two must end
// in the same state: the same boxes, stack, heap (every page's kind and
// bytes), free page numbers and serial counter.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "script_vm/script/script_types.h"
#include "vm_test_support.h"

namespace {

struct MachineState {
    std::vector<std::string> boxes;
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> freeNumbers;
    std::int32_t serialCounter = 0;
    // Per page number: kind and bytes (empty for a free number).
    std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> pages;
    bool halted = false;

    bool operator==(const MachineState&) const = default;
};

std::string Describe(const MachineState& state) {
    std::ostringstream text;
    text << "boxes:";
    for (const std::string& box : state.boxes)
        text << " [" << box << "]";
    text << "\nstack:";
    for (std::int32_t cell : state.stack)
        text << " " << cell;
    text << "\nfree:";
    for (std::int32_t number : state.freeNumbers)
        text << " " << number;
    text << "\nserial: " << state.serialCounter << "\npages:";
    for (std::size_t i = 0; i < state.pages.size(); ++i)
        text << " " << i << ":" << state.pages[i].first << "/" << state.pages[i].second.size();
    return text.str();
}

// Runs the script in a new machine, by Run or one instruction at a time, and
// takes its state at the end.
MachineState RunScript(const std::string& source, bool stepping) {
    MachineState state;
    vmtest::TempFolder folder;
    platform::dialog::CBoxRecorder recorder;
    testsupport::CTestMainSystem mainSystem;
    const std::string path = folder.File("code.vxb");
    EXPECT_TRUE(testsupport::WriteHostFile(path, vmtest::Assemble(source)));
    mainSystem.m_codeName = vmtest::SystemPath(path);
    auto* vm = new kolm3vm::CJaffaVM();
    mainSystem.m_pump = [vm] { return vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; };
    EXPECT_TRUE(vm->Init(&mainSystem, &mainSystem));
    if (stepping) {
        while (vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING)
            vm->ExecuteInstruction();
    } else {
        vm->Run();
    }
    state.boxes = recorder.RecordedTexts();
    vm->GetStack().SaveTo(state.stack);
    kolm3vm::CPageManager& pages = vm->GetPageManager();
    state.freeNumbers = pages.GetFreeNumbers();
    state.serialCounter = pages.GetSerialCounter();
    for (std::int32_t number = 0; number < pages.GetTableSize(); ++number) {
        const kolm3vm::CPage* page = pages.GetPage(number);
        if (!page) {
            state.pages.push_back({-1, {}});
            continue;
        }
        const std::uint8_t* bytes = page->GetBuffer();
        state.pages.push_back({page->m_kind, std::vector<std::uint8_t>(bytes, bytes + page->GetSize())});
    }
    state.halted = vm->IsHalted();
    vm->Release();
    return state;
}

struct StepCase {
    const char* name;
    const char* body;      // main's body; main has int locals x, y, i and string locals s, t
    const char* firstBox;  // the box the run must show first (UTF-8)
};

const char* const kEnded = "main関数の処理が終わりました";

std::string Script(const char* body) {
    return std::string(R"(
.global int result
.global int other
.global string text
.function void 0
    RETURN
.function int twice
    .param int v
    SH_LOCALREF lc:v
    PUSH 2
    MUL
    RETURN
.function int later
    .param int a
    .param int b
    SH_LOCALREF lc:a
    SH_LOCALREF lc:b
    GT
    RETURN
.function int deep
    .param int a
    .param int b
    .param int c
    .local float f
    .local int d
    SH_IF_LOC_GE_IMM lc:c 1 more
    SH_LOCALREF lc:a
    SH_LOCALREF lc:b
    ADD
    RETURN
more:
    SH_LOCALREF lc:a
    SH_LOCALREF lc:c
    ADD
    SH_LOCALREF lc:b
    SH_LOCALREF lc:c
    PUSH 1
    SUB
    CALLFUNC fn:deep
    RETURN
.function int stop
    .param int a
    .local float f
    SH_IF_LOC_GE_IMM lc:a 1 deeper
    SH_LOCALREF 40
    RETURN
deeper:
    SH_LOCALREF lc:a
    PUSH 1
    SUB
    CALLFUNC fn:stop
    RETURN
.function void main
    .local int x
    .local int y
    .local int i
    .local string s
    .local string t
)") + body +
           R"(
    RETURN
.main main
)";
}

// Every join in its plain case, and every join whose plain case does not
// hold, which must give the first instruction's behaviour and then the rest.
const StepCase kSteps[] = {
    {"GlobalAssignStatement", "PUSHGLOBALPAGE\nPUSH gl:result\nPUSH 41\nASSIGN\nPOP", kEnded},
    {"LocalAssignStatement",
     "PUSHLOCALPAGE\nPUSH lc:x\nPUSH 7\nASSIGN\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\n"
     "SH_LOCALREF lc:x\nASSIGN\nPOP",
     kEnded},
    {"StructPageOutsideAMethod", "PUSHGLOBALPAGE\nPUSH gl:result\nPUSHSTRUCTPAGE\nPUSH 3\nADD\nASSIGN\nPOP",
     kEnded},
    {"PushedArithmetic",
     "SH_LOCALASSIGN lc:y 1000\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "7\nADD\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "3\nSUB\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "-5\nMUL\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "3\nDIV\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "11\nMOD\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "0x0F0F\nAND\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "0x100\nOR\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "0x33\nXOR\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "33\nLSHIFT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "2\nRSHIFT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "1000\nLT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "999\nGT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "1000\nLTE\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "1000\nGTE\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "5\nNE\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nPUSHLOCALPAGE\nPUSH lc:y\nREF\nPUSH "
     "1000\nEQ\nPLUSA\nPOP",
     kEnded},
    {"PushedDivisionsByZeroAndMinusOne",
     "PUSHGLOBALPAGE\nPUSH gl:result\nPUSH 0x80000000\nPUSH -1\nDIV\nPUSH 0\nDIV\nPUSH 9\nADD\nPUSH 0\nMOD\n"
     "PUSH 0x80000000\nPUSH -1\nMOD\nADD\nASSIGN\nPOP",
     kEnded},
    {"LocalWithConstant",
     "SH_LOCALASSIGN lc:x -77\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "7\nADD\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "3\nSUB\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "-5\nMUL\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "3\nDIV\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "11\nMOD\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "0x0F0F\nAND\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "0x100\nOR\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "0x33\nXOR\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "33\nLSHIFT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "2\nRSHIFT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "5\nLT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "-3\nGT\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "-77\nLTE\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "-77\nGTE\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH "
     "5\nNE\nPLUSA\nPOP\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nPUSH -77\nEQ\nPLUSA\nPOP",
     kEnded},
    {"CompoundStatements",
     "SH_LOCALASSIGN lc:x 100\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 5\nPLUSA\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH "
     "3\n"
     "MINUSA\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 6\nMULA\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 4\nDIVA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:x\nPUSH 50\nMODA\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 0\nDIVA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:y\nPUSH 0x7F\nORA\nPOP\nPUSHLOCALPAGE\nPUSH lc:y\nPUSH 0x3C\nANDA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:y\nPUSH 0xFF\nXORA\nPOP\nPUSHLOCALPAGE\nPUSH lc:y\nPUSH 4\nLSHIFTA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:y\nPUSH 1\nRSHIFTA\nPOP\nPUSHLOCALPAGE\nPUSH lc:i\nF_PUSH 1.5\nF_ASSIGN\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:i\nF_PUSH 2.0\nF_PLUSA\nPOP\nPUSHLOCALPAGE\nPUSH lc:i\nF_PUSH "
     "0.5\nF_MINUSA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:i\nF_PUSH 3.0\nF_MULA\nPOP\nPUSHLOCALPAGE\nPUSH lc:i\nF_PUSH 0.0\nF_DIVA\nPOP\n"
     "PUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF lc:x\nSH_LOCALREF lc:y\nADD\nASSIGN\nPOP",
     kEnded},
    {"CountingLoops",
     "SH_LOCALASSIGN lc:i 0\nup:\nSH_IF_LOC_GE_IMM lc:i 10 down\nPUSHLOCALPAGE\nPUSH lc:x\nSH_LOCALREF lc:i\n"
     "PLUSA\nPOP\nSH_LOCALINC lc:i\nJUMP up\ndown:\nSH_IF_LOC_LT_IMM lc:i 3 gt\nSH_LOCALDEC lc:i\n"
     "SH_LOCALINC lc:y\nJUMP down\ngt:\nSH_IF_LOC_GT_IMM lc:i 6 ne\nSH_LOCALINC lc:i\nJUMP gt\nne:\n"
     "SH_IF_LOC_NE_IMM lc:i 9 done\nSH_LOCALINC lc:i\nJUMP ne\ndone:\nSH_GLOBAL_ASSIGN_LOCAL gl:result lc:x\n"
     "SH_GLOBAL_ASSIGN_LOCAL gl:other lc:i",
     kEnded},
    {"CallsAndReturns",
     "SH_LOCALASSIGN lc:i 0\nloop:\nSH_IF_LOC_GE_IMM lc:i 5 done\nPUSHLOCALPAGE\nPUSH lc:x\nSH_LOCALREF "
     "lc:i\n"
     "CALLFUNC fn:twice\nPLUSA\nPOP\nSH_LOCALINC lc:i\nJUMP loop\ndone:\nSH_GLOBAL_ASSIGN_LOCAL gl:result "
     "lc:x",
     kEnded},
    {"SortThroughACompareFunction",
     ".local array@int a\nPUSHLOCALPAGE\nPUSH lc:a\nPUSH 5\nPUSH 1\nA_ALLOC\nSH_LOCALREF lc:a\nPUSH 0\nPUSH "
     "3\n"
     "ASSIGN\nPOP\nSH_LOCALREF lc:a\nPUSH 1\nPUSH -4\nASSIGN\nPOP\nSH_LOCALREF lc:a\nPUSH 2\nPUSH 9\nASSIGN\n"
     "POP\nPUSHLOCALPAGE\nPUSH lc:a\nPUSH fn:later\nA_SORT\nPUSHGLOBALPAGE\nPUSH gl:result\nSH_LOCALREF "
     "lc:a\n"
     "PUSH 4\nREF\nASSIGN\nPOP",
     kEnded},
    // The page numbers the next pages get (kept in result and other) show
    // the free numbers the joins leave.
    {"StringAppendStatements",
     "SH_LOCALREF lc:s\nS_PUSH \"ab\"\nS_PLUSA2\nS_POP\n"
     "PUSHGLOBALPAGE\nPUSH gl:result\nS_PUSH \"n\"\nASSIGN\nPOP\n"
     "SH_LOCALREF lc:t\nS_PUSH \"xyz\"\nS_PLUSA2\nS_POP\nSH_LOCALREF lc:s\nSH_LOC_COPY "
     "lc:t\nS_PLUSA2\nS_POP\n"
     "PUSHGLOBALPAGE\nPUSH gl:other\nS_PUSH \"m\"\nASSIGN\nPOP\n"
     "SH_LOCALREF lc:s\nSH_LOC_COPY lc:s\nS_PLUSA2\nS_POP\n"
     "PUSHGLOBALPAGE\nPUSH gl:text\nREF\nSH_LOC_COPY lc:s\nS_ASSIGN\nS_POP\nS_PUSH \"q\"\nS_POP",
     kEnded},
    // Whole statements on locals: local op= (local op constant), POP.
    {"LocalStatements",
     "SH_LOCALASSIGN lc:i 0\nloop:\nSH_IF_LOC_GE_IMM lc:i 9 done\n"
     "PUSHLOCALPAGE\nPUSH lc:x\nSH_LOCALREF lc:i\nPUSH 7\nMOD\nPLUSA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:y\nSH_LOCALREF lc:i\nPUSH -1\nDIV\nMINUSA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:x\nSH_LOCALREF lc:x\nPUSH 0\nMOD\nXORA\nPOP\n"
     "SH_LOCALINC lc:i\nJUMP loop\ndone:\n"
     "PUSHLOCALPAGE\nPUSH lc:y\nSH_LOCALREF lc:x\nPUSH 3\nLSHIFT\nASSIGN\nPOP\n"
     "SH_GLOBAL_ASSIGN_LOCAL gl:result lc:y\nSH_GLOBAL_ASSIGN_LOCAL gl:other lc:x",
     kEnded},
    {"TwoLocalsAndAnOperation",
     "SH_LOCALASSIGN lc:x 7\nSH_LOCALASSIGN lc:y -3\nPUSHGLOBALPAGE\nPUSH gl:result\n"
     "SH_LOCALREF lc:x\nSH_LOCALREF lc:y\nSUB\nSH_LOCALREF lc:y\nSH_LOCALREF lc:x\nGT\nADD\n"
     "SH_LOCALREF lc:x\nSH_LOCALREF lc:y\nDIV\nMUL\nASSIGN\nPOP",
     kEnded},
    // Joins whose plain case does not hold.
    {"TwoLocalsTheSecondOutsideThePage", "SH_LOCALREF lc:x\nSH_LOCALREF 40\nGT", "【 SH_LOCALREF 】命令"},
    {"LocalStatementOutsideThePage", "PUSHLOCALPAGE\nPUSH 40\nSH_LOCALREF lc:i\nPUSH 1\nADD\nPLUSA\nPOP",
     "変数エラー：命令コード【 PLUSA 】"},
    {"LocalStatementReadingOutsideThePage",
     "PUSHLOCALPAGE\nPUSH lc:x\nSH_LOCALREF 40\nPUSH 1\nADD\nASSIGN\nPOP", "【 SH_LOCALREF 】命令"},
    {"PushedDivisionOnAnEmptyStack", "PUSH 5\nDIV", "【 DIV 】命令\nオペランドスタックに値がありません"},
    {"AssignStatementOnNoPage", "PUSH 99\nPUSH 0\nPUSH 1\nASSIGN\nPOP", "【 ASSIGN 】命令"},
    {"CompoundStatementOnNoPage", "PUSH 99\nPUSH 0\nPUSH 1\nPLUSA\nPOP",
     "ページエラー：命令コード【 PLUSA 】"},
    {"CompoundStatementOutsideThePage", "PUSHLOCALPAGE\nPUSH 40\nPUSH 1\nMODA\nPOP",
     "変数エラー：命令コード【 MODA 】"},
    {"LocalWithConstantOutsideThePage", "SH_LOCALREF 40\nPUSH 1\nADD", "【 SH_LOCALREF 】命令"},
    {"IncrementOutsideThePageBeforeAJump", "SH_LOCALINC 40\nJUMP next\nnext:", "【 SH_LOCALINC 】命令"},
    {"IncrementBeforeAJumpOutsideTheCode", "SH_LOCALINC lc:x\nJUMP 0x7FFFFFF0",
     "コード領域外のアドレス【 2147483632 】"},
    {"LoopTestOutsideThePage",
     "loop:\nSH_IF_LOC_LT_IMM 40 5 done\nSH_LOCALINC lc:x\nJUMP loop\ndone:", "【 SH_IF_LOC_LT_IMM 】命令"},
    {"LoopTestJumpingOutsideTheCode",
     "loop:\nSH_IF_LOC_GE_IMM lc:x 2 0x7FFFFFF0\nSH_LOCALINC lc:x\nJUMP loop", "コード領域外のアドレス"},
    {"StringAppendToNoPage", "PUSH 99\nS_PUSH \"ab\"\nS_PLUSA2\nS_POP",
     "【 S_PLUSA2 】命令\n関数ページの取得に失敗99"},
    {"StringAppendOnAnEmptyStack", "S_PUSH \"ab\"\nS_PLUSA2\nS_POP", "【 S_PLUSA2 】命令"},
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, EndAsWhenSteppedOneInstructionAtATime) {
    const std::string source = Script(GetParam().body);
    const MachineState run = RunScript(source, false);
    const MachineState stepped = RunScript(source, true);
    ASSERT_FALSE(run.boxes.empty());
    EXPECT_NE(run.boxes.front().find(GetParam().firstBox), std::string::npos) << run.boxes.front();
    EXPECT_TRUE(run == stepped) << "run:\n" << Describe(run) << "\nstepped:\n" << Describe(stepped);
}

// Runs the script until it stops (in these tests, at a fault) and hands the
// machine, still holding its pages, and the texts of the boxes it showed to
// inspect; the machine is released after.
template <typename Inspect>
void RunAndInspect(const std::string& source, Inspect inspect) {
    vmtest::TempFolder folder;
    platform::dialog::CBoxRecorder recorder;
    testsupport::CTestMainSystem mainSystem;
    const std::string path = folder.File("code.vxb");
    ASSERT_TRUE(testsupport::WriteHostFile(path, vmtest::Assemble(source)));
    mainSystem.m_codeName = vmtest::SystemPath(path);
    auto* vm = new kolm3vm::CJaffaVM();
    mainSystem.m_pump = [vm] { return vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; };
    if (vm->Init(&mainSystem, &mainSystem)) {
        vm->Run();
        inspect(*vm, recorder.RecordedTexts());
    } else {
        ADD_FAILURE() << "the script did not load";
    }
    vm->Release();
}

// Calls on pooled pages left by calls of more locals and other slot types,
// stopped by a fault at the deepest: every local page still held is typed and
// sized as its function's records say, whatever the page was before.
TEST(PlainCalls, RecycledPagesTakeTheirFunctionsLocals) {
    const std::string source = Script("PUSH 1\nPUSH 2\nPUSH 4\nCALLFUNC fn:deep\nPUSH 3\nCALLFUNC fn:stop");
    RunAndInspect(source, [](kolm3vm::CJaffaVM& vm, const std::vector<std::string>& boxes) {
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.front().find("【 SH_LOCALREF 】命令"), std::string::npos);
        const kolm3vm::CPageManager& pages = vm.GetPageManager();
        std::vector<std::string> locals;
        for (std::int32_t number = 0; number < pages.GetTableSize(); ++number) {
            const kolm3vm::CPage* page = pages.GetPage(number);
            if (!page || page->m_kind != kolm3vm::PAGE_LOCAL)
                continue;
            const kolm3vm::CFunction* function = vm.GetScript().GetFunction(page->m_owner);
            ASSERT_NE(function, nullptr) << "page " << number << " owner " << page->m_owner;
            locals.push_back(function->m_name);
            std::vector<std::int32_t> types;
            for (const kolm3vm::CVariable& variable : function->m_variables)
                types.push_back(variable.m_type);
            EXPECT_EQ(page->m_slotTypes, types) << "page " << number;
            EXPECT_EQ(page->GetSize(), 4 * types.size()) << "page " << number;
            EXPECT_EQ(page->m_refCount, 1) << "page " << number;
            EXPECT_TRUE(page->HasOnlyPlainSlots() || function->m_name == "main") << "page " << number;
        }
        // main and the four calls of stop down to the fault.
        EXPECT_EQ(locals, (std::vector<std::string>{"main", "stop", "stop", "stop", "stop"}));
    });
}

// A function's page given back by its return, made a string page and
// released, then taken by the function's next call from the same place
// again (the pool and the free numbers are last in, first out; the run loop
// makes the call itself from the third time on): the page has every field
// of a page made for the function, not the string page's, at the fault in
// the fourth call.
TEST(PlainCalls, PageUsedOtherwiseSinceTheLastCallIsMadeAfresh) {
    RunAndInspect(
        R"(
.function void 0
    RETURN
.function int probe
    .param int a
    .local float f
    SH_IF_LOC_GE_IMM lc:a 1 fine
    SH_LOCALREF 40
    RETURN
fine:
    SH_LOCALREF lc:a
    RETURN
.function void main
    .local int i
    .local string s
again:
    PUSH 3
    SH_LOCALREF lc:i
    SUB
    CALLFUNC fn:probe
    POP
    S_PUSH "ab"
    S_POP
    SH_LOCALINC lc:i
    JUMP again
.main main
)",
        [](kolm3vm::CJaffaVM& vm, const std::vector<std::string>& boxes) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes.front().find("【 SH_LOCALREF 】命令"), std::string::npos);
            std::int32_t probe = -1;
            ASSERT_TRUE(vm.GetScript().FindFunction("probe", probe));
            // The page held by the call that faulted: the only local page besides main's.
            const kolm3vm::CPageManager& pages = vm.GetPageManager();
            const kolm3vm::CPage* page = nullptr;
            for (std::int32_t number = 0; number < pages.GetTableSize(); ++number) {
                const kolm3vm::CPage* held = pages.GetPage(number);
                if (held && held->m_kind == kolm3vm::PAGE_LOCAL && held->m_owner == probe) {
                    ASSERT_EQ(page, nullptr) << "page " << number;
                    page = held;
                }
            }
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->m_refCount, 1);
            EXPECT_EQ(page->m_slotTypes, (std::vector<std::int32_t>{kolm3vm::TYPE_INT, kolm3vm::TYPE_FLOAT}));
            EXPECT_TRUE(page->HasOnlyPlainSlots());
            EXPECT_EQ(page->GetSize(), 8u);
            EXPECT_EQ(page->m_thisPage, -1);
            EXPECT_EQ(page->m_rank, -1);
            EXPECT_FALSE(page->m_allocated);
        });
}

// A local that is no parameter starts at 0 in every call, also on the page
// the function's previous call left its value in.
TEST(PlainCalls, LocalsStartAtZeroOnTheirFunctionsRecycledPage) {
    const MachineState run = RunScript(R"(
.function void 0
    RETURN
.function int keep
    .param int a
    .local int b
    SH_IF_LOC_NE_IMM lc:b 0 dirty
    SH_LOCALASSIGN lc:b 99
    SH_LOCALREF lc:a
    RETURN
dirty:
    SH_LOCALREF 40
    RETURN
.function void main
    .local int i
again:
    SH_IF_LOC_GE_IMM lc:i 5 done
    SH_LOCALREF lc:i
    CALLFUNC fn:keep
    POP
    SH_LOCALINC lc:i
    JUMP again
done:
    RETURN
.main main
)",
                                       false);
    ASSERT_FALSE(run.boxes.empty());
    EXPECT_NE(run.boxes.front().find(kEnded), std::string::npos) << run.boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Joins, Steps, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
