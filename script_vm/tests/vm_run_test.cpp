/*
 * Runs small scripts on the virtual machine and checks the globals, run state, page counts and
 * message boxes they leave behind. Scripts are mostly assembled from source text: RunSource goes
 * through to the end, while StartSource stops before main so that a test can inspect the machine,
 * step it or call Run itself. Global reads a slot of the global page, and tests that read globals
 * after StartSource first set m_globalPage. Tables of cases drive the instruction, script error
 * and question tests; the rest covers start failures, debug files, object lifetimes and damaged
 * code.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "script_vm/dialogs/vm_error_dialog.h"
#include "script_vm/script/hll_binder.h"
#include "script_vm/instructions/instruction_table.h"
#include "script_vm/script/opcode_table.h"
#include "vm_test_support.h"

namespace {

using vmtest::VmFixture;

class VmRun : public VmFixture {};

// Looks below VELTORUN_SOURCE_DIR if that is set, otherwise below the current folder. A file that
// cannot be opened gives an empty string, not an error, so the caller has to check for that.
std::string ReadSource(const std::string& relative) {
    const char* root = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream file((root ? std::string(root) + "/" : std::string()) + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(VmRun, FirstStepsRunToTheEndOfMain) {
    const std::string source = ReadSource("script_vm/tests/first_steps.vxa");
    ASSERT_FALSE(source.empty());
    // The script plays sounds; without a sound engine every call answers 0.
    hllbinder::RegisterDispatcher("KiwiSoundEngine", [](int, kolm3vm::HLLCell*, kolm3vm::HLLCell* result) {
        *result = 0;
        return true;
    });
    // The result is kept instead of asserted at once, so that the dispatcher is cleared before a
    // failed assertion can leave the test. It is registered by name outside the fixture and would
    // otherwise still be there for later tests.
    const bool ran = RunSource(source);
    hllbinder::RegisterDispatcher("KiwiSoundEngine", nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(m_main.m_initCalls, 1);
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_STOPPED);
    ASSERT_FALSE(m_recorder.RecordedTexts().empty());
    EXPECT_TRUE(Shown("effect prepared 0"));
    EXPECT_EQ(m_recorder.RecordedTexts().back(), "main関数の処理が終わりました");
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 11u);  // ten sound answers, then the end of main
    EXPECT_EQ(Global(0), 43);  // base 40 from the global constructor, then 1 and 2 added
    EXPECT_EQ(Global(1), 2);   // two calls
    EXPECT_EQ(Global(2), 40);
    const kolm3vm::CPage* title = m_vm->GetPageManager().GetPage(Global(3));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetText(), "VeltoRun");
    // Both local pages of the calls went back: only the globals' pages remain.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 2);
}

// The instructions the dispatcher carries out itself; each case leaves one
// value in global 0.
struct InlineCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // Must leave exactly one value more on the stack than it found, because the page and slot to
    // assign to lie below it.
    const char* code;
    std::int32_t expected;
};

// Some rows worked out: 0x10000 times 0x10001 is 0x100010000, whose low 32 bits are 0x10000. 12
// AND 10 is 8, OR 1 gives 9, XOR 3 gives 10. A shift by 33 counts as 33 mod 32 = 1. (1.5 + 2.25) *
// 2 - 0.5 is 7. The IFNZ row falls through on 0, so 5 + 1 leaves 6. FTOI gives INT32_MIN for NaN
// and for values out of range, cases that a plain C++ cast leaves undefined.
const InlineCase kInline[] = {
    {"AddWraps", "PUSH 0x7FFFFFFF\nPUSH 1\nADD", INT32_MIN},
    {"Sub", "PUSH 3\nPUSH 5\nSUB", -2},
    {"MulKeepsTheLow32Bits", "PUSH 0x10000\nPUSH 0x10001\nMUL", 0x10000},
    {"InvOfTheMinimum", "PUSH 0x80000000\nINV", INT32_MIN},
    {"Not5", "PUSH 5\nNOT", 0},
    {"Not0", "PUSH 0\nNOT", 1},
    {"Compl", "PUSH 0\nCOMPL", -1},
    {"ItobOfANegative", "PUSH -7\nITOB", 1},
    {"AndOrXor", "PUSH 12\nPUSH 10\nAND\nPUSH 1\nOR\nPUSH 3\nXOR", 10},
    {"RshiftIsArithmetic", "PUSH -8\nPUSH 1\nRSHIFT", -4},
    {"LshiftBy33ShiftsBy1", "PUSH 1\nPUSH 33\nLSHIFT", 2},
    {"LtIsSigned", "PUSH -1\nPUSH 1\nLT", 1},
    {"Gt", "PUSH -1\nPUSH 1\nGT", 0},
    {"LteEqual", "PUSH 4\nPUSH 4\nLTE", 1},
    {"Gte", "PUSH 3\nPUSH 4\nGTE", 0},
    {"Ne", "PUSH 3\nPUSH 4\nNE", 1},
    {"Eq", "PUSH 4\nPUSH 4\nEQ", 1},
    {"FtoiTruncates", "F_PUSH 2.9\nFTOI", 2},
    {"FtoiTruncatesTowardZero", "F_PUSH -2.9\nFTOI", -2},
    {"FtoiOutOfRange", "F_PUSH 3000000000.0\nFTOI", INT32_MIN},
    {"FtoiOfNaN", "PUSH 0x7FC00000\nFTOI", INT32_MIN},
    {"FloatArithmetic", "F_PUSH 1.5\nF_PUSH 2.25\nF_ADD\nF_PUSH 2.0\nF_MUL\nF_PUSH 0.5\nF_SUB\nFTOI", 7},
    {"ItofAndFinv", "PUSH 3\nITOF\nF_INV\nFTOI", -3},
    {"Dup", "PUSH 4\nDUP\nADD", 8},
    {"Dup2", "PUSH 1\nPUSH 2\nDUP2\nADD\nADD\nADD", 6},
    {"DupU2", "PUSH 1\nPUSH 2\nDUP_U2\nSUB\nSUB", 0},  // 1 - (2 - 1)
    {"Swap", "PUSH 1\nPUSH 3\nSWAP\nSUB", 2},
    {"PushLocalPageOfMain", "PUSHLOCALPAGE\nPUSH 0\nLT", 0},
    {"PushStructPageOutsideAMethod", "PUSHSTRUCTPAGE", -1},
    {"PushGlobalPage", "PUSHGLOBALPAGE", 0},
    {"LocalIncDecAssign",
     "SH_LOCALASSIGN lc:x 10\nSH_LOCALINC lc:x\nSH_LOCALINC lc:x\nSH_LOCALDEC lc:x\nSH_LOCALREF lc:x", 11},
    {"GlobalAssignImmediate", "SH_GLOBAL_ASSIGN_IMM gl:other 9\nSH_GLOBALREF gl:other", 9},
    {"JumpOverABlock", "PUSH 1\nJUMP over\nPUSH 100\nADD\nover:", 1},
    {"IfzTakesZero", "PUSH 5\nPUSH 0\nIFZ skip\nPUSH 1\nADD\nskip:", 5},
    {"IfnzTakesNonZero", "PUSH 5\nPUSH 0\nIFNZ skip\nPUSH 1\nADD\nskip:", 6},
};

class Inline : public VmFixture, public ::testing::WithParamInterface<InlineCase> {};

TEST_P(Inline, LeavesItsResult) {
    // The page and slot are pushed before the case's code and wait below its result for ASSIGN.
    // The POP afterwards removes the value that ASSIGN leaves on the stack.
    const std::string source = std::string(R"(
.global int result
.global int other
.function void main
    .local int x
    PUSHGLOBALPAGE
    PUSH gl:result
)") + GetParam().code + R"(
    ASSIGN
    POP
    RETURN
.main main
)";
    ASSERT_TRUE(RunSource(source));
    EXPECT_EQ(Global(0), GetParam().expected);
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
    // The only box is the notice at the end of main; an instruction that reported an error would
    // show up here.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

INSTANTIATE_TEST_SUITE_P(Instructions, Inline, ::testing::ValuesIn(kInline),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VmRun, PushAdvancesSixBytes) {
    ASSERT_TRUE(StartSource(".function void main\nPUSH 7\nRETURN\n.main main\n"));
    // An instruction starts with a two-byte opcode, and PUSH adds an operand of four bytes, so the
    // next one lies at offset 6. The machine is only started, not run, so that a single step can
    // be watched.
    EXPECT_EQ(m_vm->GetCodeOffset(), 0);
    m_vm->ExecuteInstruction();
    EXPECT_EQ(m_vm->GetCodeOffset(), 6);
    EXPECT_EQ(m_vm->GetStack().GetDepth(), 1u);
}

// Each script stops with a script error and shows its text once.
using vmtest::ErrorCase;

// Opcodes are stored low byte first: 2B 00 is 43, and 02 01 is 0x0102 = 258. RunningOffTheEnd
// reports 6 because its only PUSH fills bytes 0 to 5 and no RETURN follows. The single global g
// makes ASSIGN report 1 for page 0, while REF reports -1 elements for page 40, which does not
// exist.
const ErrorCase kScriptErrors[] = {
    {"Opcode43", ".bytes 2B 00",
     "未定義命令コード【 43 】が現れました\nVeltoRun.exeが最新かどうか確認してください"},
    {"Opcode258", ".bytes 02 01", "未定義命令コード【 258 】が現れました"},
    {"StackUnderflow", "POP", "【 POP 】命令\nオペランドスタックに値がありません"},
    {"BinaryUnderflow", "PUSH 1\nADD", "【 ADD 】命令\nオペランドスタックに値がありません"},
    {"RunawayPushes", "again:\nPUSH 1\nJUMP again", "【 PUSH 】命令\nオペランドスタックが溢れました"},
    {"JumpOutsideTheCode", "JUMP 100000", "コード領域外のアドレス【 100000 】へ移動しようとしました"},
    {"RunningOffTheEnd", "PUSH 1", "コード領域外【 6 】の命令を実行しようとしました"},
    {"LocalSlotOutsideThePage", "SH_LOCALINC 5", "【 SH_LOCALINC 】命令\nページ範囲外の変数【 5 】"},
    {"NoStructPage", "SH_MEM_ASSIGN_IMM 0 1", "【 SH_MEM_ASSIGN_IMM 】命令"},
    {"CallOfNoFunction", "CALLFUNC 99", "存在しない関数番号99：命令コード【 CALLFUNC 】"},
    {"MethodOnNoObject", "PUSH -1\nCALLMETHOD fn:main",
     "【 CALLMETHOD 】命令\nNULLオブジェクトからメソッドが呼び出されました"},
    {"AssignOutsideAPage", "PUSHGLOBALPAGE\nPUSH 5\nPUSH 1\nASSIGN",
     "【 ASSIGN 】命令\n変数代入エラー\nData(Page : 0, Index : 5) = 1\nPageの最大インデックス = 1"},
    {"RefOfNoPage", "PUSH 40\nPUSH 0\nREF",
     "【 REF 】命令\n範囲外アクセスエラー\n(Page = 40, Index = 0)\n要素数 = -1"},
};

class ScriptError : public VmFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ScriptError, HaltsWithItsText) {
    const std::string source =
        std::string(".global int g\n.function void main\n") + GetParam().code + "\n.main main\n";
    // A script error does not make the run itself fail: RunSource still returns true, and the
    // error shows only in the box and in the halted state.
    ASSERT_TRUE(RunSource(source));
    // Shown accepts a part of a box's text, so a row may give just the beginning of its message.
    EXPECT_TRUE(Shown(GetParam().message))
        << (m_recorder.RecordedTexts().empty() ? "" : m_recorder.RecordedTexts()[0]);
    // A second box would mean that the machine carried on after the error or reported it twice.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_FALSE(Shown("main関数の処理が終わりました"));
    EXPECT_TRUE(m_vm->IsHalted());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptError, ::testing::ValuesIn(kScriptErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// down(n) calls itself until n is 0; with main that makes n + 2 active calls.
std::string Recursion(int depth) {
    // Each call stores its n in deepest before it goes deeper, so the global ends with the n of
    // the last call that ran: 0 after a full descent, more if a call was refused on the way.
    return R"(
.global int deepest
.function void down
    .param int n
    PUSHGLOBALPAGE
    PUSH gl:deepest
    SH_LOCALREF lc:n
    ASSIGN
    POP
    SH_LOCALREF lc:n
    IFZ done
    SH_LOCALREF lc:n
    PUSH 1
    SUB
    CALLFUNC fn:down
done:
    RETURN
.function void main
    PUSH )" +
           std::to_string(depth) +
           R"(
    CALLFUNC fn:down
    RETURN
.main main
)";
}

TEST_F(VmRun, TwoHundredFiftyFiveActiveCallsRun) {
    ASSERT_TRUE(RunSource(Recursion(253)));  // main and 254 calls of down
    EXPECT_EQ(Global(0), 0);
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
    EXPECT_FALSE(Shown("関数呼び出しの深さ制限に到達しました"));
}

TEST_F(VmRun, TheTwoHundredFiftySixthCallIsRefused) {
    // 254 + 2 = 256 calls would be active at the bottom. The refused one is down(0), so it never
    // stores its 0 in deepest.
    ASSERT_TRUE(RunSource(Recursion(254)));
    EXPECT_TRUE(Shown("関数呼び出しの深さ制限に到達しました"));
    EXPECT_EQ(Global(0), 1);  // the last call that ran had n = 1
    EXPECT_FALSE(Shown("main関数の処理が終わりました"));
}

TEST_F(VmRun, MainParametersStartAtTheirInitialValues) {
    // The global text is declared int so that it can keep the bare page number of s after main has
    // ended. The global number first receives a itself and is then rewritten as a flag: 0 if IFZ
    // takes its branch, 1 if a was anything but zero.
    ASSERT_TRUE(RunSource(R"(
.global int number
.global int text
.function void main
    .param int a
    .param string s
    PUSHGLOBALPAGE
    PUSH gl:number
    SH_LOCALREF lc:a
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:text
    SH_LOCALREF lc:s
    ASSIGN
    POP
    SH_GLOBAL_ASSIGN_IMM gl:number 0
    SH_LOCALREF lc:a
    IFZ fine
    SH_GLOBAL_ASSIGN_IMM gl:number 1
fine:
    RETURN
.main main
)"));
    EXPECT_EQ(Global(0), 0);
    // The string parameter named a page of its own while main ran.
    EXPECT_NE(Global(1), -1);
    // Page 0 is the global page, so a string parameter must not name it either.
    EXPECT_NE(Global(1), 0);
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
}

// The constructor sets value to 5 and Get asks whether value is greater than 4, so seen becomes 1
// only if the method worked on the constructed object's page. The tests read the globals by slot:
// constructed is 0, destroyed 1, seen 2 and counter 3, so a new global belongs at the end.
const char* kObjects = R"(
.global int constructed
.global int destroyed
.global int seen
.global struct:Counter counter
.struct Counter ctor=Counter@Counter dtor=Counter@~Counter
.member int value
.endstruct
.function void Counter@Counter
    SH_MEM_ASSIGN_IMM mb:Counter.value 5
    PUSHGLOBALPAGE
    PUSH gl:constructed
    SH_GLOBALREF gl:constructed
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void Counter@~Counter
    PUSHGLOBALPAGE
    PUSH gl:destroyed
    SH_GLOBALREF gl:destroyed
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function int Counter@Get
    SH_MEM_GT_IMM mb:Counter.value 4
    RETURN
.function void main
    PUSHGLOBALPAGE
    PUSH gl:seen
    SH_GLOBALREF gl:counter
    CALLMETHOD fn:Counter@Get
    ASSIGN
    POP
    RETURN
.main main
)";

TEST_F(VmRun, GlobalObjectsAreConstructedAndDestroyedOnce) {
    ASSERT_TRUE(StartSource(kObjects));
    // Run has not been called yet, so the test sets the page number that Global reads from.
    m_globalPage = m_vm->GetGlobalPageNumber();
    EXPECT_EQ(Global(0), 1);  // constructed before main starts
    // The slot of a struct global holds the number of the object's page, not the object's members.
    const std::int32_t counter = Global(3);
    const kolm3vm::CPage* object = m_vm->GetPageManager().GetPage(counter);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_refCount, 1);
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(Global(2), 1);  // the method saw its own member
    EXPECT_EQ(Global(1), 1);  // the end of main ran the destructor exactly once
    // The finalising release keeps the page; its count went from 1 to 0.
    object = m_vm->GetPageManager().GetPage(counter);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_refCount, 0);
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
}

TEST_F(VmRun, AMethodCallLeavesTheObjectCountAsItWas) {
    ASSERT_TRUE(StartSource(kObjects));
    m_globalPage = m_vm->GetGlobalPageNumber();
    // The pointer is kept across the steps below, so both counts are read from the same page
    // object.
    const kolm3vm::CPage* object = m_vm->GetPageManager().GetPage(Global(3));
    // Step through main up to the instruction after CALLMETHOD's RETURN.
    for (int i = 0; i < 3; ++i)
        m_vm->ExecuteInstruction();
    m_vm->ExecuteInstruction();  // CALLMETHOD
    // The running method holds a count of its own on the object, next to that of the global.
    // RETURN has to give it back, or the object would still be counted after its last owner let
    // go.
    EXPECT_EQ(object->m_refCount, 2);
    EXPECT_EQ(m_vm->GetStructPage(), object);
    m_vm->ExecuteInstruction();  // SH_MEM_GT_IMM
    m_vm->ExecuteInstruction();  // RETURN
    EXPECT_EQ(object->m_refCount, 1);
    EXPECT_EQ(m_vm->GetStructPage(), nullptr);
}

TEST_F(VmRun, AnErrorInsideAConstructorStopsTheScript) {
    // Opcode 43 is undefined and is met while the global object is being constructed, before main.
    // The error has to keep main from starting, so reached stays 0, and there is no end-of-main
    // notice beside the error box.
    ASSERT_TRUE(RunSource(R"(
.global int reached
.global struct:Broken broken
.struct Broken ctor=Broken@Broken
.endstruct
.function void Broken@Broken
    .bytes 2B 00
    RETURN
.function void main
    SH_GLOBAL_ASSIGN_IMM gl:reached 1
    RETURN
.main main
)"));
    EXPECT_TRUE(Shown("未定義命令コード【 43 】"));
    EXPECT_EQ(Global(0), 0);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
}

TEST_F(VmRun, GlobalInitialValues) {
    // A ref:int takes two slots, the page in 3 and the index in 4, so aliasSlot has to stand
    // directly behind alias to be the second one. A ref:string needs only the page number, in slot
    // 6. Moving a declaration changes the slots that the checks below read.
    ASSERT_TRUE(StartSource(R"(
.global int number
.global float ratio
.global string name
.global ref:int alias
.global int aliasSlot
.global string other
.global ref:string text
.gset number -12
.gset ratio 2.5
.gset name "abc"
.gset alias gl:ratio
.gset text gl:name
.function void main
    RETURN
.main main
)"));
    m_globalPage = m_vm->GetGlobalPageNumber();
    EXPECT_EQ(Global(0), -12);
    float ratio = 0;
    const std::int32_t bits = Global(1);
    // The slot holds the float's bit pattern in an int, so the bytes are copied; a conversion
    // would turn the pattern into a different number.
    std::memcpy(&ratio, &bits, 4);
    EXPECT_EQ(ratio, 2.5f);
    EXPECT_STREQ(m_vm->GetPageManager().GetPage(Global(2))->GetText(), "abc");
    EXPECT_EQ(Global(3), 0);  // page 0, the global page, counted once more
    EXPECT_EQ(Global(4), 1);  // slot of ratio
    EXPECT_EQ(m_vm->GetPageManager().GetPage(0)->m_refCount, 2);
    EXPECT_EQ(Global(6), Global(2));  // the string page of name, counted once more
    EXPECT_EQ(m_vm->GetPageManager().GetPage(Global(2))->m_refCount, 2);
    // The end of main lowers every count reachable from the globals.
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(m_vm->GetPageManager().GetPage(0)->m_refCount, 1);
    // The string page is named by two globals, name and text, so its count drops from 2 to 0. Page
    // 0 is named only by alias and goes from 2 to 1.
    EXPECT_EQ(m_vm->GetPageManager().GetPage(Global(2))->m_refCount, 0);
}

TEST_F(VmRun, StartFailures) {
    // Has to be set before the start, because that is when the machine asks the main system for
    // its interfaces.
    m_main.m_missing.push_back(mainsystem::kIID_ITimer);
    EXPECT_FALSE(StartSource(".function void main\nRETURN\n.main main\n"));
    EXPECT_TRUE(Shown("MainSystemからインターフェイスの取得に失敗しました"));
}

TEST_F(VmRun, MissingScriptFile) {
    m_main.m_codeName = "no_such_script.vxb";
    m_vm = new kolm3vm::CJaffaVM();
    // Init is called directly because there is no source to assemble. The failure is reported at
    // each level, from reading the file through parsing it to starting the machine, and the game
    // systems are not initialised after it.
    EXPECT_FALSE(m_vm->Init(&m_main, &m_main));
    EXPECT_TRUE(Shown("Ｊａｂファイル【 no_such_script.vxb 】\nの読み込みに失敗しました"));
    EXPECT_TRUE(Shown("VXBファイル【 no_such_script.vxb 】の解析に失敗しました"));
    EXPECT_TRUE(Shown("VMの初期化に失敗しました"));
    EXPECT_EQ(m_main.m_initCalls, 0);
}

TEST_F(VmRun, NoMainFunction) {
    // Without a .main line the number of the main function is -1. The script still loads, and the
    // start fails only when main's page is to be created.
    EXPECT_FALSE(StartSource(".function void f\nRETURN\n"));
    EXPECT_TRUE(Shown("存在しない関数番号-1：命令コード【 CreateMainFunc 】"));
    EXPECT_TRUE(Shown("メイン関数のページ作成に失敗しました"));
}

TEST_F(VmRun, GameSystemsAreInitialisedAfterLoading) {
    m_main.m_initResult = false;
    // The game systems refuse here, yet they were called once and already knew version 250 from
    // .gver. That value comes out of the script file, so the file has to be loaded first.
    EXPECT_FALSE(StartSource(".gver 250\n.function void main\nRETURN\n.main main\n"));
    EXPECT_EQ(m_main.m_initCalls, 1);
    EXPECT_EQ(m_main.m_gameVersion, 250);
}

TEST_F(VmRun, SuspendFileIsDeletedAndAFolderOfThatNameIsNot) {
    const std::filesystem::path saves = m_folder.Path() / "Saves";
    std::filesystem::create_directories(saves);
    testsupport::WriteHostFile((saves / "SystemSuspend.asd").string(), {1});
    // The root brings its own backslash at the end, so that the name of the save folder can follow
    // it directly. It is converted because the machine takes its paths in Shift-JIS.
    m_main.m_saveRoot = platform::text::Utf8ToSjis(m_folder.Path().string()) + "\\";
    m_main.m_saveFolder = "Saves";
    ASSERT_TRUE(StartSource(".function void main\nRETURN\n.main main\n"));
    EXPECT_FALSE(std::filesystem::exists(saves / "SystemSuspend.asd"));

    m_vm->Release();
    // Now a folder has the name of the suspend file. The start must neither delete it nor fail
    // because of it.
    std::filesystem::create_directories(saves / "SystemSuspend.asd");
    ASSERT_TRUE(StartSource(".function void main\nRETURN\n.main main\n"));
    EXPECT_TRUE(std::filesystem::is_directory(saves / "SystemSuspend.asd"));
}

// Runs with the game folder as the current folder, as the program does.
class BreakInf : public VmFixture {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
    }
    // The base class tears down while the game folder is still current, and the old folder comes
    // back last. The current folder belongs to the whole process, so leaving it changed would
    // affect later tests.
    void TearDown() override {
        VmFixture::TearDown();
        std::filesystem::current_path(m_previous);
    }
    // The key 42 set by .keyc is what the debug information has to match. A null pointer means
    // that there is no debug file, which is a different case from an empty vector. The global ran
    // becomes 1 with main's first instruction and so tells whether the script ran.
    bool StartWith(const std::vector<std::uint8_t>* debugInfo) {
        return Start(vmtest::Assemble(".keyc 42\n.global int ran\n.function void main\n"
                                      "SH_GLOBAL_ASSIGN_IMM gl:ran 1\nRETURN\n.main main\n"),
                     debugInfo);
    }
    std::filesystem::path m_previous;
};

TEST_F(BreakInf, WithAMatchingDebugFileTheScriptStartsHalted) {
    // An empty file is enough: with matching debug information, the presence of Break.Inf in the
    // current folder makes the script start halted.
    testsupport::WriteHostFile("Break.Inf", {});
    const auto debugInfo = testsupport::BuildDebugInfoHead(42);
    ASSERT_TRUE(StartWith(&debugInfo));
    EXPECT_TRUE(m_vm->IsDebugMode());
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_HALTED);
    EXPECT_FALSE(m_vm->GetDebuggerRunning());
    m_globalPage = m_vm->GetGlobalPageNumber();
    // Running a halted machine still counts as success; it just carries out no instruction and
    // shows no box.
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(Global(0), 0);  // nothing ran
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(BreakInf, WithoutADebugFileTheScriptRuns) {
    testsupport::WriteHostFile("Break.Inf", {});
    // Break.Inf has no effect on its own: without debug information the script runs to its end.
    ASSERT_TRUE(StartWith(nullptr));
    EXPECT_FALSE(m_vm->IsDebugMode());
    m_globalPage = m_vm->GetGlobalPageNumber();
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(Global(0), 1);
}

TEST_F(BreakInf, AFolderNamedBreakInfIsIgnored) {
    std::filesystem::create_directory("Break.Inf");
    const auto debugInfo = testsupport::BuildDebugInfoHead(42);
    // The debug information matches, so the folder in place of the file is the only difference
    // from the test that starts halted.
    ASSERT_TRUE(StartWith(&debugInfo));
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_RUNNING);
    EXPECT_TRUE(m_vm->GetDebuggerRunning());
}

TEST_F(BreakInf, DebugFiles) {
    const auto otherKey = testsupport::BuildDebugInfoHead(7);
    // The key 7 does not match the script's 42. That is no failure: the script starts, only
    // without debug mode.
    ASSERT_TRUE(StartWith(&otherKey));
    EXPECT_FALSE(m_vm->IsDebugMode());
    // The next start creates another machine, so this one is released and the pointer cleared
    // first.
    m_vm->Release();
    m_vm = nullptr;
    for (std::int32_t version : {2, 4}) {
        // The key matches here, so the version alone decides. Unlike a wrong key, a wrong version
        // makes the start fail.
        const auto wrongVersion = testsupport::BuildDebugInfoHead(42, version);
        EXPECT_FALSE(StartWith(&wrongVersion)) << version;
        EXPECT_TRUE(Shown("デバッグファイルの解析に失敗しました"));
        m_vm->Release();
        m_vm = nullptr;
    }
    // A debug file without content fails the start, while a missing one is accepted.
    const std::vector<std::uint8_t> empty;
    EXPECT_FALSE(StartWith(&empty));
}

TEST_F(VmRun, InterfacesByGUID) {
    ASSERT_TRUE(StartSource(".function void main\nRETURN\n.main main\n"));
    EXPECT_EQ(m_vm->QueryInterface(GUID{}), nullptr);
    // Compared with the machine converted to that interface, because a class with several bases
    // can hold each of them at a different address.
    EXPECT_EQ(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugMode), static_cast<IVMDebugMode*>(m_vm));
    auto* functions = static_cast<IVMFuncList*>(m_vm->QueryInterface(kolm3vm::kIID_IVMFuncList));
    ASSERT_NE(functions, nullptr);
    // Functions are numbered from 0 in the script, and an unknown name gives -1.
    EXPECT_EQ(functions->GetIndex("main"), 0);
    EXPECT_EQ(functions->GetIndex("none"), -1);
    auto* messages = static_cast<IVMGameMsg*>(m_vm->QueryInterface(kolm3vm::kIID_IVMGameMsg));
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->GetNumof(), 0);
    EXPECT_EQ(m_vm->QueryInterface(mainsystem::kIID_IMainSystem), nullptr);
    EXPECT_EQ(m_vm->Reserved(5), 0);
}

TEST_F(VmRun, ContinuableErrorsCanBeSkippedAtTheirOffset) {
    ASSERT_TRUE(StartSource(".function void main\nPUSH 1\nPOP\nRETURN\n.main main\n"));
    auto* box = static_cast<IErrorMsgBox*>(m_vm->QueryInterface(kolm3vm::kIID_IErrorMsgBox));
    ASSERT_NE(box, nullptr);
    // Ticking the skip box does not close the dialog, so the two answers belong to one box: the
    // tick first, then the button that ends it.
    m_recorder.QueueAnswer(usernotice::CVMErrorDialog::kIdSkip);
    m_recorder.QueueAnswer(usernotice::CVMErrorDialog::kIdContinue);
    // Show tells whether the box appeared, not which button was chosen; the call that stops the
    // machine further down returns true as well.
    EXPECT_TRUE(box->Show("100% sure"));
    EXPECT_FALSE(box->Show("100% sure"));  // skipped at this offset
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(Shown("100% sure"));  // shown literally
    // Carries out PUSH 1, which moves the code offset, so the skip noted for offset 0 no longer
    // applies and the same text is shown again.
    m_vm->ExecuteInstruction();
    m_recorder.QueueAnswer(usernotice::CVMErrorDialog::kIdContinue);
    EXPECT_TRUE(box->Show("100% sure"));  // another offset
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 2u);
    EXPECT_FALSE(m_vm->IsHalted());
    // Stop halts the machine; a halted machine shows no more continuable errors.
    EXPECT_TRUE(box->Show("stop here"));
    // No answer was queued for the last box, so it took its default, which is to stop.
    EXPECT_TRUE(m_vm->IsHalted());
    EXPECT_FALSE(box->Show("again"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 3u);
}

// The person's answers to a continuable question and what the machine does.
struct AskCase {
    const char* name;
    // Given in order to a single box. An empty list leaves the box to its default answer, which is
    // to stop.
    std::vector<std::intptr_t> answers;
    // What the first call returns; the machine must be halted exactly when this is false.
    bool continues;
    bool skips;  // the question is passed over at this offset from then on
};

// The skip tick counts only together with Continue. Ticked before Stop it changes nothing, because
// the machine is halted anyway.
const AskCase kAsks[] = {
    {"StopByDefault", {}, false, false},
    {"Stop", {usernotice::CVMErrorDialog::kIdStop}, false, false},
    {"CloseBox", {platform::dialog::kAnswerClose}, false, false},
    {"SkipTickedThenStop",
     {usernotice::CVMErrorDialog::kIdSkip, usernotice::CVMErrorDialog::kIdStop},
     false,
     false},
    {"Continue", {usernotice::CVMErrorDialog::kIdContinue}, true, false},
    {"SkipAndContinue",
     {usernotice::CVMErrorDialog::kIdSkip, usernotice::CVMErrorDialog::kIdContinue},
     true,
     true},
};

class AskToContinue : public VmFixture, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskToContinue, AnswersDecideTheResultAndTheNextAsk) {
    ASSERT_TRUE(StartSource(".function void main\nRETURN\n.main main\n"));
    for (std::intptr_t answer : GetParam().answers)
        m_recorder.QueueAnswer(answer);
    EXPECT_EQ(m_vm->AskToContinue("save %s: %d%% changed", "crc.sav", 50), GetParam().continues);
    ASSERT_EQ(m_recorder.Records().size(), 1u);
    // With position 0, rfind can match only at the start, so the box may add text of its own
    // behind the formatted question.
    EXPECT_EQ(m_recorder.Records()[0].text.rfind("save crc.sav: 50% changed", 0), 0u)
        << m_recorder.Records()[0].text;
    EXPECT_EQ(m_vm->IsHalted(), !GetParam().continues);

    // Asked again at the same place: shown unless skipped there or stopped.
    const bool shownAgain = GetParam().continues && !GetParam().skips;
    // A skipped question and a halted machine both answer false without a box, even though the
    // skipped question was first answered with Continue.
    m_recorder.ClearRecorded();
    // Queued even where no box is expected. In the skip case the repeated question leaves it
    // unused, and it then answers the question about other.sav below.
    m_recorder.QueueAnswer(usernotice::CVMErrorDialog::kIdContinue);
    EXPECT_EQ(m_vm->AskToContinue("save %s: %d%% changed", "crc.sav", 50), shownAgain);
    EXPECT_EQ(m_recorder.Records().size(), shownAgain ? 1u : 0u);
    if (GetParam().skips) {
        // Only that text is skipped: another question there is still asked.
        EXPECT_TRUE(m_vm->AskToContinue("save %s: %d%% changed", "other.sav", 50));
        EXPECT_EQ(m_recorder.Records().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AskToContinue, ::testing::ValuesIn(kAsks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VmRun, ErrorsAreNotShownOnceStopped) {
    ASSERT_TRUE(StartSource(".function void main\nRETURN\n.main main\n"));
    // The state is set by hand, without running main, so no end-of-main notice can get into the
    // recorder.
    m_vm->SetRunState(kolm3vm::RUN_STATE_STOPPED);
    EXPECT_FALSE(m_vm->ReportError("%s", "quiet"));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST(InstructionTable, EveryDefinedOpcodeHasAHandler) {
    // Walks the whole range below kOpcodeCount, so an opcode added without a handler fails here
    // and is named by its number.
    for (unsigned op = 0; op < kolm3vm::kOpcodeCount; ++op) {
        EXPECT_NE(kolm3vm::kInstructionHandlers[op], nullptr) << op;
    }
}

}  // namespace

namespace {

TEST(DamagedCode, RunsIntoScriptErrorsNeverOutOfTheBuffer) {
    // Outside the fixture the test needs its own recorder to catch the boxes that damaged scripts
    // raise.
    platform::dialog::CBoxRecorder recorder;
    testsupport::VxbImage image;
    // The loop mixes local and global access, a function call, a method call and a conditional
    // jump, so a flipped bit can hit opcodes, slot numbers, function numbers and jump targets
    // alike. Undamaged, it ends once i reaches 20.
    vmtest::Assemble(R"(
.global int total
.global struct:Cell cell
.struct Cell
.member int value
.endstruct
.function int add
    .param int a
    .param int b
    SH_LOCALREF lc:a
    SH_LOCALREF lc:b
    ADD
    RETURN
.function int Cell@Get
    SH_MEM_GT_IMM mb:Cell.value 0
    RETURN
.function void main
    .local int i
loop:
    SH_LOCALINC lc:i
    PUSH 1
    PUSH 2
    CALLFUNC fn:add
    POP
    SH_GLOBALREF gl:cell
    CALLMETHOD fn:Cell@Get
    POP
    PUSHGLOBALPAGE
    PUSH gl:total
    SH_LOCALREF lc:i
    ASSIGN
    POP
    SH_LOCALREF lc:i
    PUSH 20
    LT
    IFNZ loop
    RETURN
.main main
)",
                     &image);
    // A copy of the intact code, because image.code is overwritten in each round. Damage therefore
    // does not add up: a round differs from the original in at most three bits.
    const std::vector<std::uint8_t> code = *image.code;
    // The fixed seed gives the same sequence on every run, so a round that fails can be repeated.
    std::mt19937 random(777);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = code;
        for (int flips = 0; flips < 3; ++flips) {
            // Flips one bit of one byte. If the same bit is drawn twice, the two flips cancel out.
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        image.code = damaged;
        vmtest::TempFolder folder;
        const std::string path = folder.File("code.vxb");
        // Goes through a real file, so the damaged code also passes through the loader and not
        // only through the dispatcher.
        ASSERT_TRUE(testsupport::CVxbWriter::Save(image, path));
        testsupport::CTestMainSystem main;
        main.m_codeName = vmtest::SystemPath(path);
        auto* vm = new kolm3vm::CJaffaVM();
        // Either outcome of Init is accepted, and no result is compared afterwards. The test is
        // about getting through the rounds without leaving the code buffer, which shows best under
        // a memory checker.
        if (vm->Init(&main, &main)) {
            // A damaged loop may never end: a bounded number of steps.
            for (int step = 0; step < 5000 && vm->GetRunFlag(); ++step)
                vm->ExecuteInstruction();
        }
        // Stands outside the condition so that a machine whose Init failed is released too.
        vm->Release();
        // Keeps the boxes of 300 rounds from piling up in the shared recorder.
        recorder.ClearRecorded();
    }
}

}  // namespace
