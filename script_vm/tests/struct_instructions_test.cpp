/*
 * Runs small assembled scripts on the VM to check its struct instructions: copying, assigning,
 * swapping and releasing objects, and the fused moves between members, locals and globals. A
 * script leaves its findings in global variables, which the test reads by slot number in the order
 * of the .global lines, or in boxes that the recorder collects. RunSource loads and runs in one
 * step; a test that must prepare pages before the run uses StartSource, sets m_globalPage and
 * calls Run itself. A main that returns shows one closing box, so a count of one box there means
 * that no error was reported.
 */
#include <gtest/gtest.h>

#include "foundation/text/sjis_literal.h"
#include "script_vm/page_manager.h"
#include "vm_test_support.h"

namespace {

using vmtest::VmFixture;

// Reaches objects by page number. A struct variable holds the number of its object's page, and a
// string or array member holds the number of a further page, so nested content is read by chaining
// the two helpers, as in Page(Member(a, 1)).
class StructInstructions : public VmFixture {
protected:
    kolm3vm::CPage* Page(std::int32_t number) { return m_vm->GetPageManager().GetPage(number); }
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. A missing page or slot therefore marks the test as failed, yet
    // the caller goes on with 0. The null test comes first so that GetInt is not called through a
    // null pointer.
    std::int32_t Member(std::int32_t object, std::int32_t slot) {
        std::int32_t value = 0;
        EXPECT_TRUE(Page(object) && Page(object)->GetInt(slot, value));
        return value;
    }
};

// S's destructor appends its value to `destroyed` as a decimal digit, so the
// digits tell which objects were destroyed, how often and in which order.
const char* kStructS = R"(
.struct S ctor=S@S dtor=S@~S
.member int value
.member string name
.endstruct
.function void S@S
    SH_MEM_ASSIGN_IMM mb:S.value 5
    PUSHGLOBALPAGE
    PUSH gl:constructed
    SH_GLOBALREF gl:constructed
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void S@~S
    PUSHGLOBALPAGE
    PUSH gl:destroyed
    SH_GLOBALREF gl:destroyed
    PUSH 10
    MUL
    PUSHSTRUCTPAGE
    PUSH mb:S.value
    REF
    ADD
    ASSIGN
    POP
    RETURN
)";

// The local starts as a copy of a (5), becomes 7, is assigned to b, becomes 9 and then trades
// contents with a. That leaves a at 9, b at 7 and the local at 5. Three digits in `destroyed` also
// show that neither the assignment over b nor the swap runs a destructor, since either would add a
// digit.
TEST_F(StructInstructions, CopiedAssignedSwappedAndDestroyedAtTheLastRelease) {
    // Slots: constructed 0, destroyed 1, bValue 2, copyValue 3, a 4, b 5. Adding a global above
    // these shifts the numbers used in the checks.
    ASSERT_TRUE(RunSource(std::string(R"(
.global int constructed
.global int destroyed
.global int bValue
.global int copyValue
.global struct:S a
.global struct:S b
)") + kStructS + R"(
.function void main
    .local struct:S copy
    ; copy = a: a copy, no constructor
    PUSHLOCALPAGE
    PUSH lc:copy
    PUSHGLOBALPAGE
    PUSH gl:a
    SR_REF st:S
    ASSIGN
    POP
    SH_LOCALREF lc:copy
    PUSH mb:S.value
    PUSH 7
    ASSIGN
    POP
    ; b = copy, then copy changes on its own
    SH_GLOBALREF gl:b
    SH_LOCALREF lc:copy
    PUSH 0
    SR_ASSIGN
    POP
    SH_LOCALREF lc:copy
    PUSH mb:S.value
    PUSH 9
    ASSIGN
    POP
    ; swap a and copy: a holds 9, copy 5
    PUSHGLOBALPAGE
    PUSH gl:a
    PUSHLOCALPAGE
    PUSH lc:copy
    PUSH 13
    OBJSWAP
    PUSHGLOBALPAGE
    PUSH gl:bValue
    SH_GLOBALREF gl:b
    PUSH mb:S.value
    REF
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:copyValue
    SH_LOCALREF lc:copy
    PUSH mb:S.value
    REF
    ASSIGN
    POP
    RETURN
.main main
)"));
    EXPECT_EQ(Global(0), 2);  // a and b; copies are not constructed
    // b keeps the 7 it was assigned and does not follow the later change of the local to 9.
    EXPECT_EQ(Global(2), 7);
    EXPECT_EQ(Global(3), 5);
    // copy (5) when main returned, then the globals from the last: b (7), a (9).
    EXPECT_EQ(Global(1), 579);
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

// The temporary copy has two holds while the method runs, the stack cell's and the method's own.
// SR_POP gives up one, so `destroyed` is still 0 when it is saved in insideMethod. The return
// gives up the other, the destructor runs, and afterCall sees 5.
TEST_F(StructInstructions, OnlyTheLastReleaseRunsTheDestructor) {
    ASSERT_TRUE(RunSource(std::string(R"(
.global int constructed
.global int destroyed
.global int insideMethod
.global int afterCall
.global struct:S a
)") + kStructS + R"(
.function void S@Drop
    PUSHSTRUCTPAGE
    SR_POP                      ; the method's own hold remains
    PUSHGLOBALPAGE
    PUSH gl:insideMethod
    SH_GLOBALREF gl:destroyed
    ASSIGN
    POP
    RETURN                      ; releases the last hold
.function void main
    SH_GLOBALREF gl:a
    SR_REF2 st:S                ; a temporary copy, held by the stack cell
    CALLMETHOD fn:S@Drop
    PUSHGLOBALPAGE
    PUSH gl:afterCall
    SH_GLOBALREF gl:destroyed
    ASSIGN
    POP
    RETURN
.main main
)"));
    EXPECT_EQ(Global(2), 0);
    EXPECT_EQ(Global(3), 5);
    // After the copy `destroyed` is 5; the release of a, whose value is also 5, makes it 5 * 10 +
    // 5 = 55.
    EXPECT_EQ(Global(1), 55);  // the copy, then a at the end of main
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

// Two global objects with destructors that show a box: at the end of main each
// destructor runs once, the last global first, and every global is finalised.
TEST_F(StructInstructions, GlobalObjectsAreFinalisedOnceInOrder) {
    ASSERT_TRUE(RunSource(R"(
.global struct:First first
.global struct:Second second
.global string after
.struct First dtor=First@~First
.endstruct
.struct Second dtor=Second@~Second
.endstruct
.function void First@~First
    S_PUSH "一番目の後始末"
    CALLSYS 7                   ; system.MsgBox
    S_POP
    RETURN
.function void Second@~Second
    S_PUSH "二番目の後始末"
    CALLSYS 7
    S_POP
    RETURN
.function void main
    RETURN
.main main
)"));
    const std::vector<std::string> shown = m_recorder.RecordedTexts();
    // Two destructor boxes and the closing box. A destructor run twice would show up here as a
    // fourth text.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "二番目の後始末");
    EXPECT_EQ(shown[1], "一番目の後始末");
    // The closing box comes after the destructors, so finalising the globals belongs to the run
    // and is complete when it is announced.
    EXPECT_EQ(shown[2], "main関数の処理が終わりました");
    // The string global in slot 2 has no destructor and is checked as well. Finalised pages can
    // still be looked up by number, with a count of 0.
    for (std::int32_t slot : {0, 1, 2}) {
        ASSERT_NE(Page(Global(slot)), nullptr);
        EXPECT_EQ(Page(Global(slot))->m_refCount, 0) << slot;
    }
}

// The copy's page number is kept in a plain int global, and its members are still readable by that
// number after main has ended.
TEST_F(StructInstructions, ACopyHasItsOwnStringWithTheSameText) {
    ASSERT_TRUE(StartSource(std::string(R"(
.global int constructed
.global int destroyed
.global int copy
.global struct:S a
)") + kStructS + R"(
.function void main
    PUSHGLOBALPAGE
    PUSH gl:copy
    SH_GLOBALREF gl:a
    SR_REF2 st:S
    ASSIGN
    POP
    RETURN
.main main
)"));
    // Global is needed before the run here, to find the object whose string is to be filled.
    m_globalPage = m_vm->GetGlobalPageNumber();
    const std::int32_t a = Global(3);
    // Slot 1 of S is `name`. The text is set before the run, so it is in place when SR_REF2 makes
    // the copy.
    ASSERT_TRUE(Page(Member(a, 1))->SetString("abc"));
    ASSERT_TRUE(m_vm->Run());
    const std::int32_t copy = Global(2);
    ASSERT_NE(Page(copy), nullptr);
    // Different page numbers with equal text mean that the string was duplicated; a shared page
    // would give the same number twice.
    EXPECT_NE(Member(copy, 1), Member(a, 1));
    EXPECT_STREQ(Page(Member(copy, 1))->GetText(), "abc");
    EXPECT_EQ(Member(copy, 0), 5);
    EXPECT_EQ(Global(0), 1);  // the copy was not constructed
}

// Assigning an object to itself leaves it as it is: a member-by-member copy
// would free its arrays before reading them.
TEST_F(StructInstructions, AnObjectAssignedToItselfKeepsItsArray) {
    // Both forms of assignment are tried on the same object: SR_ASSIGN takes the source as an
    // object number, SH_SR_ASSIGN as the page and slot of the variable that holds it.
    ASSERT_TRUE(StartSource(R"(
.global struct:Holder holder
.struct Holder
.member array@int numbers
.endstruct
.function void main
    SH_GLOBALREF gl:holder
    SH_GLOBALREF gl:holder
    PUSH 0
    SR_ASSIGN
    POP
    SH_GLOBALREF gl:holder
    PUSHGLOBALPAGE
    PUSH gl:holder
    SH_SR_ASSIGN
    RETURN
.main main
)"));
    m_globalPage = m_vm->GetGlobalPageNumber();
    kolm3vm::CPage* numbers = Page(Member(Global(0), 0));
    const std::int32_t size = 3;
    // One dimension of three elements, so index 2, set below, is the last one. A lost or shortened
    // array would fail either the count or that read.
    ASSERT_TRUE(numbers->Alloc(1, &size, false));
    ASSERT_TRUE(numbers->SetInt(2, 42));
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    // The page is fetched again by its number, so the checks do not depend on the pointer obtained
    // before the run.
    numbers = Page(Member(Global(0), 0));
    ASSERT_TRUE(numbers->m_allocated);
    EXPECT_EQ(numbers->GetCount(), 3);
    std::int32_t value = 0;
    EXPECT_TRUE(numbers->GetInt(2, value));
    EXPECT_EQ(value, 42);
}

// OBJSWAP takes two page and slot pairs and, on top, a type number: 10 goes with the ints here and
// 12 with the strings, as 13 does with the structs in the first test. Ints change places in the
// variables themselves, so x goes from 1 to 2 and y from 2 to 1.
TEST_F(StructInstructions, SwapsExchangeValuesAndContents) {
    ASSERT_TRUE(StartSource(R"(
.global int x
.global int y
.global string s
.global string t
.gset x 1
.gset y 2
.gset s "left"
.gset t "right"
.function void main
    PUSHGLOBALPAGE
    PUSH gl:x
    PUSHGLOBALPAGE
    PUSH gl:y
    PUSH 10
    OBJSWAP
    PUSHGLOBALPAGE
    PUSH gl:s
    PUSHGLOBALPAGE
    PUSH gl:t
    PUSH 12
    OBJSWAP
    RETURN
.main main
)"));
    m_globalPage = m_vm->GetGlobalPageNumber();
    // The page numbers from before the run are kept for comparison, because a swap of the numbers
    // alone would also make the texts appear exchanged.
    const std::int32_t s = Global(2);
    const std::int32_t t = Global(3);
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(Global(0), 2);
    EXPECT_EQ(Global(1), 1);
    // The variables keep their pages; the texts change places.
    EXPECT_EQ(Global(2), s);
    EXPECT_EQ(Global(3), t);
    EXPECT_STREQ(Page(Global(2))->GetText(), "right");
    EXPECT_STREQ(Page(Global(3))->GetText(), "left");
}

// The fused moves run inside a method of `object`; each case leaves a value
// in global `result`.
struct FusedCase {
    const char* name;
    // Must leave exactly one value on the stack: the page and slot of `result` are already pushed
    // below it, and the ASSIGN that follows consumes all three.
    const char* code;
    std::int32_t expected;
};

// In the range cases -1 and 10 count as outside 0 to 10 and 9 as inside, so the upper bound is
// exclusive. The bool move turns -5 into 1. A reference whose page is -1 is passed over without an
// error and `other` stays 0. A copied member gives a page number, tested only for being at least
// 0, while a copy with an unknown struct number gives -1.
const FusedCase kFused[] = {
    {"OutOfRangeBelow", "SH_LOCALASSIGN lc:x -1\nSH_LOC_OUTOFRANGE lc:x 0 10", 1},
    {"InRange", "SH_LOCALASSIGN lc:x 9\nSH_LOC_OUTOFRANGE lc:x 0 10", 0},
    {"OutOfRangeAtHigh", "SH_LOCALASSIGN lc:x 10\nSH_LOC_OUTOFRANGE lc:x 0 10", 1},
    {"MemberFromLocal",
     "SH_LOCALASSIGN lc:x 6\nSH_MEM_ASSIGN_LOCAL mb:Obj.m lc:x\n"
     "PUSHSTRUCTPAGE\nPUSH mb:Obj.m\nREF",
     6},
    {"LocalFromMember", "SH_MEM_ASSIGN_IMM mb:Obj.m 8\nSH_LOCAL_ASSIGN_MEM lc:x mb:Obj.m\nSH_LOCALREF lc:x",
     8},
    {"MemberBool",
     "SH_LOCALASSIGN lc:x -5\nSH_MEM_ASSIGN_LOCAL_BOOL mb:Obj.m lc:x\nPUSHSTRUCTPAGE\nPUSH mb:Obj.m\nREF", 1},
    {"GlobalFromLocal", "SH_LOCALASSIGN lc:x 4\nSH_GLOBAL_ASSIGN_LOCAL gl:other lc:x\nSH_GLOBALREF gl:other",
     4},
    {"ThroughALocalReference",
     "PUSHLOCALPAGE\nPUSH lc:x\nPUSHGLOBALPAGE\nASSIGN\nPOP\n"  // x := the global page, y := slot 1
     "SH_LOCALASSIGN lc:y 1\nSH_MEM_ASSIGN_IMM mb:Obj.m 3\nSH_LOCREF_ASSIGN_MEM lc:x mb:Obj.m\nSH_GLOBALREF "
     "gl:other",
     3},
    {"ThroughAReferenceToNothing",
     "SH_LOCALASSIGN lc:x -1\nSH_MEM_ASSIGN_IMM mb:Obj.m 3\nSH_LOCREF_ASSIGN_MEM lc:x mb:Obj.m\nSH_GLOBALREF "
     "gl:other",
     0},
    {"MemberCopy", "SH_MEM_SR_REF mb:Obj.inner st:Inner\nPUSH 0\nGTE", 1},
    {"MemberCopyOfNoStruct", "SH_MEM_SR_REF mb:Obj.inner 99", -1},
};

class Fused : public StructInstructions, public ::testing::WithParamInterface<FusedCase> {};

// The code runs inside Obj@Run because the mb: operands and PUSHSTRUCTPAGE need a current object,
// which CALLMETHOD supplies.
TEST_P(Fused, LeavesItsResult) {
    const std::string source = std::string(R"(
.global int result
.global int other
.global struct:Obj object
.struct Inner
.member int v
.endstruct
.struct Obj
.member int m
.member struct:Inner inner
.endstruct
.function void Obj@Run
    .local int x
    .local int y
    PUSHGLOBALPAGE
    PUSH gl:result
)") + GetParam().code + R"(
    ASSIGN
    POP
    RETURN
.function void main
    SH_GLOBALREF gl:object
    CALLMETHOD fn:Obj@Run
    RETURN
.main main
)";
    ASSERT_TRUE(RunSource(source));
    EXPECT_EQ(Global(0), GetParam().expected);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

INSTANTIATE_TEST_SUITE_P(Moves, Fused, ::testing::ValuesIn(kFused),
                         [](const auto& info) { return std::string(info.param.name); });

// Each script (the body of main, outside any method) halts with its text.
using vmtest::ErrorCase;

// SR_ASSIGN and SH_SR_ASSIGN are given the destination first and then the source. With both set to
// -1, the text about the destination shows which is tested first. main has a single local, x in
// slot 0, so a reference starting at x would need slot 1 for its second half, and the error names
// 1.
const ErrorCase kStructErrors[] = {
    {"PopOfNoPage", "PUSH 99\nSR_POP",
     "存在しない構造体ページを削除しようとしている：命令コード【 SR_POP 】"},
    {"AssignToNothingTestsTheDestinationFirst", "PUSH -1\nPUSH -1\nPUSH 0\nSR_ASSIGN",
     "構造体代入先が存在しません"},
    {"AssignFromNothing", "SH_GLOBALREF gl:a\nPUSH -1\nPUSH 0\nSR_ASSIGN", "構造体代入元が存在しません"},
    {"AssignFromAString", "SH_GLOBALREF gl:a\nSH_GLOBALREF gl:s\nPUSH 0\nSR_ASSIGN",
     "構造体のコピーに失敗しました：命令コード【 SR_ASSIGN 】"},
    {"ShAssignFromNoPage", "SH_GLOBALREF gl:a\nPUSH 99\nPUSH 0\nSH_SR_ASSIGN",
     "ページの取得に失敗：命令コード【 SH_SR_ASSIGN 】"},
    {"ShAssignFromNoSlot", "SH_GLOBALREF gl:a\nPUSHGLOBALPAGE\nPUSH 50\nSH_SR_ASSIGN",
     "構造体ページ番号の取得に失敗：命令コード【 SH_SR_ASSIGN 】"},
    {"ShAssignIntoNothing", "PUSH -1\nPUSHGLOBALPAGE\nPUSH gl:a\nSH_SR_ASSIGN",
     "【 SH_SR_ASSIGN 】命令\n構造体オブジェクトのコピーに失敗しました\nPage -1 <- "},
    {"RefOfNoPage", "PUSH 99\nPUSH 0\nSR_REF st:S", "ページの取得に失敗：命令コード【 SR_REF 】"},
    {"RefOfNoSlot", "PUSHGLOBALPAGE\nPUSH -1\nSR_REF st:S",
     "構造体ページ番号の取得に失敗：命令コード【 SR_REF 】"},
    {"RefOfNoStructNumber", "PUSHGLOBALPAGE\nPUSH gl:a\nSR_REF 7",
     "構造体のコピー生成に失敗：命令コード【 SR_REF 】"},
    {"Ref2OfNoPage", "PUSH 99\nSR_REF2 st:S",
     "構造体のコピー生成に失敗：命令コード【 SR_REF2 】\nStructPage = 99, StructNumber = 0"},
    {"SwapOfDelegates", "PUSHGLOBALPAGE\nPUSH gl:a\nPUSHGLOBALPAGE\nPUSH gl:a\nPUSH 63\nOBJSWAP",
     "【 OBJSWAP 】命令\n未対応の型です"},
    {"SwapOutsideAPage", "PUSHGLOBALPAGE\nPUSH 40\nPUSHGLOBALPAGE\nPUSH gl:a\nPUSH 10\nOBJSWAP",
     "【 OBJSWAP 】命令\nデータ取得に失敗しました\nPage = 0, Index = 40"},
    {"SwapOfAStringWithAStruct", "PUSHGLOBALPAGE\nPUSH gl:s\nPUSHGLOBALPAGE\nPUSH gl:a\nPUSH 12\nOBJSWAP",
     "【 OBJSWAP 】命令\nメモリイメージのスワップに失敗しました"},
    // The fused forms check their pages and slots.
    {"MemberMoveOutsideAMethod", "SH_MEM_ASSIGN_LOCAL 0 lc:x",
     "【 SH_MEM_ASSIGN_LOCAL 】命令\nページ範囲外の変数【 0 】"},
    {"LocalMoveFromNoMember", "SH_LOCAL_ASSIGN_MEM lc:x 0",
     "【 SH_LOCAL_ASSIGN_MEM 】命令\nページ範囲外の変数【 0 】"},
    {"BoolMoveFromNoLocal", "SH_MEM_ASSIGN_LOCAL_BOOL 0 7",
     "【 SH_MEM_ASSIGN_LOCAL_BOOL 】命令\nページ範囲外の変数【 7 】"},
    {"GlobalMoveToNoGlobal", "SH_GLOBAL_ASSIGN_LOCAL 99 lc:x",
     "【 SH_GLOBAL_ASSIGN_LOCAL 】命令\nページ範囲外の変数【 99 】"},
    {"ReferenceInTheLastLocal", "SH_LOCREF_ASSIGN_MEM lc:x 0",
     "【 SH_LOCREF_ASSIGN_MEM 】命令\nページ範囲外の変数【 1 】"},
    {"RangeTestOfNoLocal", "SH_LOC_OUTOFRANGE 3 0 1",
     "【 SH_LOC_OUTOFRANGE 】命令\nページ範囲外の変数【 3 】"},
    {"MemberCopyOutsideAMethod", "SH_MEM_SR_REF 0 st:S",
     "【 SH_MEM_SR_REF 】命令\nページ範囲外の変数【 0 】"},
};

class StructError : public VmFixture, public ::testing::WithParamInterface<ErrorCase> {};

// `a` is global 0, `s` is global 1 and S is struct number 0, which is why the SR_REF2 text
// contains StructNumber = 0.
TEST_P(StructError, HaltsWithItsText) {
    const std::string source = std::string(R"(
.global struct:S a
.global string s
.struct S
.member int value
.endstruct
.function void main
    .local int x
)") + GetParam().code + "\nRETURN\n.main main\n";
    // True even though the script halts with an error, so this checks that the script was loaded
    // and started, not that it succeeded.
    ASSERT_TRUE(RunSource(source));
    // An ASSERT, because the message of the next check reads element 0.
    ASSERT_FALSE(m_recorder.RecordedTexts().empty());
    EXPECT_TRUE(Shown(GetParam().message)) << m_recorder.RecordedTexts()[0];
    // One box means the error alone: the run does not go on to RETURN and the closing box.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
}

INSTANTIATE_TEST_SUITE_P(Scripts, StructError, ::testing::ValuesIn(kStructErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
