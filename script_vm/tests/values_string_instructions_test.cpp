/*
 * Tests the string instructions of the script machine through tables of short code pieces: one for
 * pieces that leave a number, one for those that leave a text and one for those that must halt
 * with an error. A longer script then runs the fused instructions on a local, a member and a
 * global, once for the values and once step by step to watch the page bookkeeping. Strings live in
 * pages that instructions pass around by number, so the page count at the end shows whether
 * temporaries were released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "script_vm/script/opcode_table.h"
#include "values_test_support.h"

namespace {

using valuestest::ScriptFixture;

// Stores the text "value" into the local string s.
std::string SetLocal(const char* local, const char* value) {
    // SH_LOCALREF pushes the number of the string's page, and the assignment writes the constant
    // into that page. The value is put between the quotes as it is, so it must not hold a quote.
    // The closing newline lets a case append its own code directly.
    return std::string("SH_LOCALREF lc:") + local + "\nSH_S_ASSIGN_STR0 \"" + value + "\"\n";
}

struct StringValueCase {
    const char* name;
    std::string code;  // leaves one value on the stack
    std::int32_t expected;
    // The usual two are the global page and the page of the global string text. A case whose code
    // leaves a page behind has to state a higher count.
    std::int32_t pages = 2;  // left when main has ended
};

// Lengths and find results count characters unless the name says byte: "aあ" has 2 characters but 3
// bytes, and in "aあb" the b is found at 2. Comparison goes by bytes, so あ, which starts with 0x82,
// sorts after z, 0x7A. An empty needle is found at 0, but an empty text gives -1 even for an empty
// needle. Cases that never assign s rely on a new local string being empty. In the two jump cases,
// 1 is added to the 0 pushed first only if the jump is not taken.
const StringValueCase kStringValues[] = {
    {"EqOfEqualTexts", "S_PUSH \"ab\"\nS_PUSH \"ab\"\nS_EQ", 1},
    {"EqOfAPrefix", "S_PUSH \"ab\"\nS_PUSH \"abc\"\nS_EQ", 0},
    {"NeOfEqualTexts", "S_PUSH \"あ\"\nS_PUSH \"あ\"\nS_NE", 0},
    {"LtAtTheLastByte", "S_PUSH \"abc\"\nS_PUSH \"abd\"\nS_LT", 1},
    {"LtOfAPrefix", "S_PUSH \"ab\"\nS_PUSH \"abc\"\nS_LT", 1},
    {"LtDecidedByTheFirstByte", "S_PUSH \"b\"\nS_PUSH \"abc\"\nS_LT", 0},
    {"DoubleByteSortsAfterAscii", "S_PUSH \"あ\"\nS_PUSH \"z\"\nS_GT", 1},
    {"LteOfEqualTexts", "S_PUSH \"x\"\nS_PUSH \"x\"\nS_LTE", 1},
    {"Gte", "S_PUSH \"a\"\nS_PUSH \"b\"\nS_GTE", 0},
    {"Length", SetLocal("s", "あいう") + "PUSHLOCALPAGE\nPUSH lc:s\nS_LENGTH", 3},
    {"LengthByte", SetLocal("s", "あいう") + "PUSHLOCALPAGE\nPUSH lc:s\nS_LENGTHBYTE", 6},
    {"Length2", "S_PUSH \"aあ\"\nS_LENGTH2", 2},
    {"LengthByte2", "S_PUSH \"aあ\"\nS_LENGTHBYTE2", 3},
    {"EmptyOfTheEmptyText", "S_PUSH \"\"\nS_EMPTY", 1},
    {"EmptyOfAText", "S_PUSH \"a\"\nS_EMPTY", 0},
    {"RefEmpty", "PUSHLOCALPAGE\nPUSH lc:s\nSH_SREF_EMPTY", 1},
    {"LocalEmpty", SetLocal("s", "a") + "SH_LOC_S_EMPTY lc:s", 0},
    {"GlobalEmpty", "SH_GLOBAL_S_EMPTY gl:text", 1},
    {"FindAfterADoubleByteCharacter", "S_PUSH \"aあb\"\nS_PUSH \"b\"\nS_FIND", 2},
    {"FindInTheEmptyText", "S_PUSH \"\"\nS_PUSH \"\"\nS_FIND", -1},
    {"FindTheEmptyNeedle", "S_PUSH \"abc\"\nS_PUSH \"\"\nS_FIND", 0},
    {"FindNeverStartsOnASecondByte", "S_PUSH \"アA\"\nS_PUSH \"A\"\nS_FIND", 1},  // ア is 0x83 0x41
    {"FindNothing", "S_PUSH \"abc\"\nS_PUSH \"cd\"\nS_FIND", -1},
    {"LocalEqConstant", SetLocal("s", "あ") + "SH_LOC_S_EQ_STR0 lc:s \"あ\"", 1},
    {"LocalNeConstant", "SH_LOC_S_NE_STR0 lc:s \"x\"", 1},
    {"GlobalNeConstant", "SH_GLOBAL_S_NE_STR0 gl:text \"\"", 0},
    {"IfSrefFallsThroughOnEqualTexts",
     "PUSH 0\nPUSHLOCALPAGE\nPUSH lc:s\nSH_IF_SREF_NE_STR0 \"\" skip\nPUSH 1\nADD\nskip:", 1},
    {"IfSrefJumpsOnOtherTexts",
     "PUSH 0\nPUSHLOCALPAGE\nPUSH lc:s\nSH_IF_SREF_NE_STR0 \"x\" skip\nPUSH 1\nADD\nskip:", 0},
    // S_ADD pushes a's own number back: a's page is left over here.
    {"AddPushesItsFirstPage", "S_PUSH \"ab\"\nDUP\nS_PUSH \"cd\"\nS_ADD\nSUB", 0, 3},
};

// Every case gets a fixture of its own, so pages left by one case can't disturb the count of
// another.
class StringValues : public ScriptFixture, public ::testing::WithParamInterface<StringValueCase> {};

TEST_P(StringValues, LeaveTheirResult) {
    ASSERT_TRUE(RunValue(GetParam().code));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    // The number that the code leaves on the stack ends up in the first global, result.
    EXPECT_EQ(Global(0), GetParam().expected);
    // In AddPushesItsFirstPage, DUP keeps a's number and S_ADD pushes the same number again, so
    // SUB gives 0. SUB uses up both numbers as plain ints without releasing the page, hence 2 + 1
    // = 3.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), GetParam().pages);
}

// The case name becomes part of the test name, so within a table it must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Instructions, StringValues, ::testing::ValuesIn(kStringValues),
                         [](const auto& info) { return std::string(info.param.name); });

struct StringTextCase {
    const char* name;
    // The page has to be one that may be released. Cases that change a variable therefore end with
    // SH_LOC_COPY or SH_GLOBAL_COPY, which push a new page with the variable's text and leave the
    // variable its own.
    std::string code;  // leaves one string page on the stack
    const char* expected;
};

// S_PUSHBACK2 appends the low byte first: 0xA082 adds 0x82 0xA0, which is あ, 0x41 adds one byte,
// and 0x4100 adds nothing because its low byte is zero. S_GETPART counts characters, takes a
// negative start as 0 and stops at the end of the text, so start 1 and length 10 on "あいう" give
// "いう". S_ERASE2 removes one character at the given position, even with 77 on top of the stack,
// and position 3 in a text of three characters changes nothing. A missing constant in
// SH_S_ASSIGN_STR0 gives "(null)" and no error.
const StringTextCase kStringTexts[] = {
    {"Push", "S_PUSH \"あa\"", "あa"},
    {"AddJoins", "S_PUSH \"ab\"\nS_PUSH \"cd\"\nS_ADD", "abcd"},
    {"PlusA2", SetLocal("s", "ab") + "SH_LOCALREF lc:s\nS_PUSH \"cd\"\nS_PLUSA2", "abcd"},
    {"PlusA2ChangesTheVariable",
     SetLocal("s", "ab") + "SH_LOCALREF lc:s\nS_PUSH \"cd\"\nS_PLUSA2\nS_POP\nSH_LOC_COPY lc:s", "abcd"},
    {"Ref", SetLocal("s", "copied") + "PUSHLOCALPAGE\nPUSH lc:s\nS_REF", "copied"},
    {"AssignRef",
     SetLocal("t", "via ref") +
         "SH_LOCALREF lc:s\nPUSHLOCALPAGE\nPUSH lc:t\nSH_S_ASSIGN_REF\nSH_LOC_COPY lc:s",
     "via ref"},
    {"GetPart", "S_PUSH \"あいう\"\nPUSH 1\nPUSH 1\nS_GETPART", "い"},
    {"GetPartFromANegativeStart", "S_PUSH \"あいう\"\nPUSH -3\nPUSH 2\nS_GETPART", "あい"},
    {"GetPartToTheEnd", "S_PUSH \"あいう\"\nPUSH 1\nPUSH 10\nS_GETPART", "いう"},
    {"PushBackADoubleByteCode",
     SetLocal("s", "x") + "SH_LOCALREF lc:s\nPUSH 0xA082\nS_PUSHBACK2\nSH_LOC_COPY lc:s", "xあ"},
    {"PushBackAByte", SetLocal("s", "x") + "SH_LOCALREF lc:s\nPUSH 0x41\nS_PUSHBACK2\nSH_LOC_COPY lc:s",
     "xA"},
    {"PushBackZero", SetLocal("s", "x") + "SH_LOCALREF lc:s\nPUSH 0\nS_PUSHBACK2\nSH_LOC_COPY lc:s", "x"},
    {"PushBackAZeroLowByte",
     SetLocal("s", "x") + "SH_LOCALREF lc:s\nPUSH 0x4100\nS_PUSHBACK2\nSH_LOC_COPY lc:s", "x"},
    {"PopBackADoubleByteCharacter", SetLocal("s", "aあ") + "SH_LOCALREF lc:s\nS_POPBACK2\nSH_LOC_COPY lc:s",
     "a"},
    {"PopBackAByte", SetLocal("s", "あa") + "SH_LOCALREF lc:s\nS_POPBACK2\nSH_LOC_COPY lc:s", "あ"},
    {"PopBackTheEmptyText", "SH_LOCALREF lc:s\nS_POPBACK2\nSH_LOC_COPY lc:s", ""},
    {"Erase", SetLocal("s", "aあb") + "SH_LOCALREF lc:s\nPUSH 1\nPUSH 77\nS_ERASE2\nSH_LOC_COPY lc:s", "ab"},
    {"EraseBeyondTheEnd",
     SetLocal("s", "aあb") + "SH_LOCALREF lc:s\nPUSH 3\nPUSH 0\nS_ERASE2\nSH_LOC_COPY lc:s", "aあb"},
    {"AssignConstantOfNoConstant", "SH_LOCALREF lc:s\nSH_S_ASSIGN_STR0 99\nSH_LOC_COPY lc:s", "(null)"},
    {"AssignLocal", SetLocal("t", "t") + "SH_LOCALREF lc:s\nSH_SASSIGN_LOCALSREF lc:t\nSH_LOC_COPY lc:s",
     "t"},
    {"AssignGlobal",
     SetLocal("t", "g") + "SH_GLOBALREF gl:text\nSH_SASSIGN_LOCALSREF lc:t\nSH_LOCALREF lc:s\n"
                          "SH_SASSIGN_GLOBALSREF gl:text\nSH_GLOBAL_COPY gl:text",
     "g"},
    {"FunctionNameOfTheOutermostCall",
     "SH_LOCALREF lc:s\nPUSH 0\nSH_S_ASSIGN_FUNCSTACKNAME\nSH_LOC_COPY lc:s", "main"},
    {"FunctionNameOutsideTheCalls",
     SetLocal("s", "x") + "SH_LOCALREF lc:s\nPUSH 1\nSH_S_ASSIGN_FUNCSTACKNAME\nSH_LOC_COPY lc:s", ""},
    {"FunctionNameOfANegativeDepth",
     SetLocal("s", "x") + "SH_LOCALREF lc:s\nPUSH -1\nSH_S_ASSIGN_FUNCSTACKNAME\nSH_LOC_COPY lc:s", ""},
};

class StringTexts : public ScriptFixture, public ::testing::WithParamInterface<StringTextCase> {};

// Beyond the text itself, this checks that the code released what it pushed: the expected two
// pages are the global page and the page of text, which by then holds the result.
TEST_P(StringTexts, LeaveTheirText) {
    ASSERT_TRUE(RunText(GetParam().code));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    // Slot 1 is the global string text; slot 0 is the int result used by the number cases.
    EXPECT_EQ(GlobalText(1), GetParam().expected);
    // Every temporary went back.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Instructions, StringTexts, ::testing::ValuesIn(kStringTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// The message is the text to look for among the boxes; it names the failing instruction or the
// page and index it was given.
struct StringErrorCase {
    const char* name;
    const char* code;
    const char* message;
};

// The numbers 97 to 99 name no page, while 1 names an existing string page, so a case can make
// just one operand fail. RefOfAnIntSlot pushes the page and index of result, then sets result to
// 99; S_REF reads 99 from the slot as a page number and finds no such page. LocalEmptyOfAnIntSlot
// reads 0 from the int x, and page 0 is the global page, not a string. The member cases fail at
// slot 0 because main is not a method and has no object to work on.
const StringErrorCase kStringErrors[] = {
    {"PushOfNoConstant", "S_PUSH 0", "存在しない文字列データ0：命令コード【 S_PUSH 】"},
    {"PopOfNoPage", "PUSH 99\nS_POP", "存在しない文字列ページを削除しようとしている：命令コード【 S_POP 】"},
    {"AddToNoPage", "PUSH 99\nPUSH 1\nS_ADD", "ページの取得に失敗１：命令コード【 S_ADD 】"},
    {"AddOfNoPage", "PUSH 1\nPUSH 99\nS_ADD", "ページの取得に失敗２：命令コード【 S_ADD 】"},
    {"AssignToNoPage", "PUSH 99\nPUSH 1\nS_ASSIGN", "ページの取得に失敗１:99：命令コード【  S_ASSIGN 】"},
    {"AssignOfNoPage", "PUSH 1\nPUSH 99\nS_ASSIGN", "ページの取得に失敗２：命令コード【  S_ASSIGN 】"},
    {"RefOfNoPage", "PUSH 99\nPUSH 0\nS_REF", "関数ページの取得に失敗１　99：命令コード【 S_REF 】"},
    {"RefOutsideThePage", "PUSHGLOBALPAGE\nPUSH 5\nS_REF",
     "【 S_REF 】命令\nstring配列範囲外エラー\nPage = 0, Index = 5"},
    {"RefOfAnIntSlot", "PUSHGLOBALPAGE\nPUSH gl:result\nSH_GLOBAL_ASSIGN_IMM gl:result 99\nS_REF",
     "関数ページの取得に失敗２　99：命令コード【 S_REF 】"},
    {"PlusA2OfNoPage", "PUSH 1\nPUSH 99\nS_PLUSA2", "【 S_PLUSA2 】命令\n関数ページの取得に失敗99"},
    {"PlusA2ToNoPage", "PUSH 98\nS_PUSH \"a\"\nS_PLUSA2", "【 S_PLUSA2 】命令\n関数ページの取得に失敗98"},
    {"EqOfNoPage", "PUSH 1\nPUSH 99\nS_EQ", "【 S_EQ 】命令\n関数ページの取得に失敗99"},
    {"LtOfNoPage", "S_PUSH \"a\"\nPUSH 99\nS_LT", "【 S_LT 】命令\n関数ページの取得に失敗99"},
    {"FindOfNoPage", "PUSH 99\nS_PUSH \"a\"\nS_FIND", "【 S_FIND 】命令\n関数ページの取得に失敗99"},
    {"LengthOutsideThePage", "PUSHGLOBALPAGE\nPUSH 7\nS_LENGTH",
     "【 S_LENGTH 】命令\n文字列ページ番号の取得に失敗しました\nPage = 0, Index = 7"},
    {"LengthByteOfAMissingText",
     "PUSHGLOBALPAGE\nPUSH gl:result\nSH_GLOBAL_ASSIGN_IMM gl:result 99\nS_LENGTHBYTE",
     "【 S_LENGTHBYTE 】命令\n文字列ページ[99]の取得に失敗しました"},
    {"Length2OfNoPage", "PUSH 99\nS_LENGTH2", "【 S_LENGTH2 】命令\n文字列ページ[99]の取得に失敗しました"},
    {"EmptyOfNoPage", "PUSH 99\nS_EMPTY", "【 S_EMPTY 】命令\n関数ページの取得に失敗99"},
    {"GetPartOfNoPage", "PUSH 99\nPUSH 0\nPUSH 1\nS_GETPART",
     "【 S_GETPART 】命令\n関数ページの取得に失敗99"},
    {"PushBackToNoPage", "PUSH 99\nPUSH 65\nS_PUSHBACK2",
     "【 S_PUSHBACK2 】命令\n文字列ページの取得に失敗しました\nPage = 99"},
    {"PopBackOfNoPage", "PUSH 99\nS_POPBACK2",
     "【 S_POPBACK2 】命令\n文字列ページの取得に失敗しました\nPage = 99"},
    {"EraseOfNoPage", "PUSH 99\nPUSH 0\nPUSH 0\nS_ERASE2",
     "【 S_ERASE2 】命令\n文字列ページの取得に失敗しました\nPage = 99"},
    {"AssignRefOutsideThePage", "SH_LOCALREF lc:s\nPUSHGLOBALPAGE\nPUSH 9\nSH_S_ASSIGN_REF",
     "文字列ページの取得に失敗しました\nページ = 0, インデックス = 9"},
    // The fused forms test their slots, their pages and their constants.
    {"LocalEmptyOutsideThePage", "SH_LOC_S_EMPTY 9", "【 SH_LOC_S_EMPTY 】命令\nページ範囲外の変数【 9 】"},
    {"LocalEmptyOfAnIntSlot", "SH_LOC_S_EMPTY lc:x",
     "【 SH_LOC_S_EMPTY 】命令\n文字列ページ[0]の取得に失敗しました"},
    {"MemberEmptyOutsideAMethod", "SH_MEM_S_EMPTY 0", "【 SH_MEM_S_EMPTY 】命令\nページ範囲外の変数【 0 】"},
    {"MemberCopyOutsideAMethod", "SH_MEM_COPY 0", "【 SH_MEM_COPY 】命令\nページ範囲外の変数【 0 】"},
    {"MemberEqLocalOutsideAMethod", "SH_MEM_S_EQ_LOC 0 lc:s", "【 SH_MEM_S_EQ_LOC 】命令"},
    {"MemberAssignLocalOutsideAMethod", "SH_STRUCTREF_SASSIGN_LOCALSREF 0 lc:s",
     "【 SH_STRUCTREF_SASSIGN_LOCALSREF 】命令"},
    {"GlobalAssignOutsideThePage", "SH_LOCALREF lc:s\nSH_SASSIGN_GLOBALSREF 7",
     "【 SH_SASSIGN_GLOBALSREF 】命令\nページ範囲外の変数【 7 】"},
    {"GlobalCompareWithNoConstant", "SH_GLOBAL_S_NE_STR0 gl:text 99",
     "存在しない文字列データ99：命令コード【 SH_GLOBAL_S_NE_STR0 】"},
    {"AssignConstantToNoPage", "PUSH 99\nSH_S_ASSIGN_STR0 0",
     "【 SH_S_ASSIGN_STR0 】命令\n文字列ページ[99]の取得に失敗しました"},
    {"FunctionNameToNoPage", "PUSH 99\nPUSH 0\nSH_S_ASSIGN_FUNCSTACKNAME",
     "【 SH_S_ASSIGN_FUNCSTACKNAME 】命令\n文字列ページ[99]の取得に失敗しました"},
};

class StringErrors : public ScriptFixture, public ::testing::WithParamInterface<StringErrorCase> {};

// The code goes into the script without a step that stores a result, since the machine has to halt
// before the end of main.
TEST_P(StringErrors, HaltWithTheirText) {
    ASSERT_TRUE(RunSource(Script(GetParam().code)));
    EXPECT_TRUE(Shown(GetParam().message)) << FirstBox();
    // A single box shows that the first error stopped the script: neither a later error nor the
    // end of main was reported.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
}

INSTANTIATE_TEST_SUITE_P(Instructions, StringErrors, ::testing::ValuesIn(kStringErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// A method that runs every fused string instruction on a local, a member and
// a global, keeping the results in globals.
const char* kFusedStrings = R"(
.global string gtext
.global string outer
.global string inner
.global int memberEqLocal
.global int memberNeLocal
.global int localEq
.global int localNe
.global int memberNe
.global int globalNe
.global int jumped
.global int emptyFlags
.global struct:Holder holder
.struct Holder
.member string name
.endstruct
.function void Holder@Run
    .local string a
    .local string b
    SH_LOCALREF lc:a
    SH_S_ASSIGN_STR0 "alpha"
    SH_STRUCTREF mb:Holder.name
    SH_SASSIGN_LOCALSREF lc:a
    SH_GLOBALREF gl:gtext
    SH_SASSIGN_STRUCTSREF mb:Holder.name
    SH_LOCALREF lc:b
    SH_SASSIGN_GLOBALSREF gl:gtext
    SH_LOCALREF lc:a
    SH_S_ASSIGN_STR0 "beta"
    SH_STRUCTREF_SASSIGN_LOCALSREF mb:Holder.name lc:a
    SH_LOCALREF_SASSIGN_LOCALSREF lc:a lc:b
    SH_GLOBALREF gl:outer
    PUSH 0
    SH_S_ASSIGN_FUNCSTACKNAME
    SH_GLOBALREF gl:inner
    PUSH 1
    SH_S_ASSIGN_FUNCSTACKNAME
    SH_LOCALREF lc:b
    PUSHGLOBALPAGE
    PUSH gl:outer
    SH_S_ASSIGN_REF
    PUSHGLOBALPAGE
    PUSH gl:memberEqLocal
    SH_MEM_S_EQ_LOC mb:Holder.name lc:a
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:memberNeLocal
    SH_MEM_S_NE_LOC mb:Holder.name lc:a
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:localEq
    SH_LOC_S_EQ_STR0 lc:b "main"
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:localNe
    SH_LOC_S_NE_STR0 lc:a "alpha"
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:memberNe
    SH_MEM_S_NE_STR0 mb:Holder.name "beta"
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:globalNe
    SH_GLOBAL_S_NE_STR0 gl:gtext "alpha"
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:gtext
    SH_IF_SREF_NE_STR0 "other" taken
    JUMP next
taken:
    SH_GLOBAL_ASSIGN_IMM gl:jumped 1
next:
    PUSHGLOBALPAGE
    PUSH gl:emptyFlags
    PUSHGLOBALPAGE
    PUSH gl:gtext
    SH_SREF_EMPTY
    SH_LOC_S_EMPTY lc:a
    ADD
    SH_MEM_S_EMPTY mb:Holder.name
    ADD
    SH_GLOBAL_S_EMPTY gl:gtext
    ADD
    ASSIGN
    POP
    SH_MEM_COPY mb:Holder.name
    S_POP
    SH_GLOBAL_COPY gl:gtext
    S_POP
    SH_LOC_COPY lc:b
    S_POP
    RETURN
.function void main
    SH_GLOBALREF gl:holder
    CALLMETHOD fn:Holder@Run
    RETURN
.main main
)";

// Both tests run the same script, so an instruction added to it is covered by the value checks
// only if its result goes into a global, and by the page checks only if its name is in one of the
// sets there.
class FusedStrings : public ScriptFixture {};

TEST_F(FusedStrings, WorkOnTheVariablesPages) {
    // In Holder@Run the text "alpha" goes from a to the member, to gtext and to b. Then a becomes
    // "beta" and passes that to the member, and a takes "alpha" back from b. That works only
    // because each assignment copies the text: changing a leaves gtext and b as they were. At the
    // comparisons a is "alpha", b is "main", the member is "beta" and gtext is "alpha".
    ASSERT_TRUE(RunSource(kFusedStrings));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(GlobalText(0), "alpha");
    EXPECT_EQ(GlobalText(1), "main");
    EXPECT_EQ(GlobalText(2), "Holder@Run");
    EXPECT_EQ(Global(3), 0);  // the member is "beta", the local "alpha"
    EXPECT_EQ(Global(4), 1);
    EXPECT_EQ(Global(5), 1);  // b took the outermost function's name
    // The three unequal tests from here on compare each variable with the text it holds, so all of
    // them give 0.
    EXPECT_EQ(Global(6), 0);
    EXPECT_EQ(Global(7), 0);
    EXPECT_EQ(Global(8), 0);
    // gtext is "alpha" and not "other", so the jump to taken was made.
    EXPECT_EQ(Global(9), 1);
    // Four results are added into this global, for gtext by reference, a, the member and gtext
    // directly; a single wrong 1 would show.
    EXPECT_EQ(Global(10), 0);  // no text is empty
}

// Apart from the three copies, the fused string instructions neither make
// nor release a page: the serial counter (which every new or reused page
// advances), the page table and the pool stay as they were.
TEST_F(FusedStrings, MakeAndReleaseNoPages) {
    // Every name here must occur in kFusedStrings and be executed there, or the count of seen
    // names at the end falls short.
    const std::set<std::string> fused = {"SH_S_ASSIGN_STR0",
                                         "SH_SASSIGN_LOCALSREF",
                                         "SH_SASSIGN_STRUCTSREF",
                                         "SH_SASSIGN_GLOBALSREF",
                                         "SH_STRUCTREF_SASSIGN_LOCALSREF",
                                         "SH_LOCALREF_SASSIGN_LOCALSREF",
                                         "SH_S_ASSIGN_FUNCSTACKNAME",
                                         "SH_S_ASSIGN_REF",
                                         "SH_MEM_S_EQ_LOC",
                                         "SH_MEM_S_NE_LOC",
                                         "SH_LOC_S_EQ_STR0",
                                         "SH_LOC_S_NE_STR0",
                                         "SH_MEM_S_NE_STR0",
                                         "SH_GLOBAL_S_NE_STR0",
                                         "SH_IF_SREF_NE_STR0",
                                         "SH_SREF_EMPTY",
                                         "SH_LOC_S_EMPTY",
                                         "SH_MEM_S_EMPTY",
                                         "SH_GLOBAL_S_EMPTY"};
    const std::set<std::string> copies = {"SH_MEM_COPY", "SH_GLOBAL_COPY", "SH_LOC_COPY"};
    // The script is only started, not run, so that the loop below can execute one instruction at a
    // time and compare the bookkeeping around it.
    ASSERT_TRUE(StartSource(kFusedStrings));
    m_globalPage = m_vm->GetGlobalPageNumber();
    kolm3vm::CPageManager& pages = m_vm->GetPageManager();
    std::set<std::string> seen;
    // The limit keeps a script that never ends from hanging the test; if it is reached, the check
    // for the end of main fails.
    for (int step = 0; step < 1000 && m_vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; ++step) {
        std::uint16_t opcode = 0;
        // The opcode is the first two bytes of an instruction. It has to be read before the
        // instruction runs, as running it moves the pointer; memcpy is used because the address
        // need not be aligned.
        std::memcpy(&opcode, m_vm->GetInstructionPointer(), 2);
        const char* known = kolm3vm::GetOpcodeInfo(opcode).name;
        // An opcode without a name becomes an empty string, which is in neither set; building a
        // std::string from a null pointer is not allowed.
        const std::string name = known ? known : "";
        // These three readings are taken just before the instruction, so a difference afterwards
        // comes from that instruction alone.
        const std::int32_t serial = pages.GetSerialCounter();
        const std::int32_t count = pages.GetPageCount();
        const std::size_t pooled = pages.GetPoolCount();
        m_vm->ExecuteInstruction();
        if (fused.count(name)) {
            seen.insert(name);
            // A page made and released within the same instruction would leave the page count as
            // it was, but the serial counter would still have moved.
            EXPECT_EQ(pages.GetSerialCounter(), serial) << name;
            EXPECT_EQ(pages.GetPageCount(), count) << name;
            EXPECT_EQ(pages.GetPoolCount(), pooled) << name;
        } else if (copies.count(name)) {
            seen.insert(name);
            // A copy takes exactly one page, new or from the pool. The pool count is not compared
            // here, since it depends on which of the two happened. The S_POP after each copy in
            // the script releases the page again.
            EXPECT_EQ(pages.GetSerialCounter(), serial + 1) << name;
            EXPECT_EQ(pages.GetPageCount(), count + 1) << name;
        }
    }
    EXPECT_TRUE(Shown("main関数の処理が終わりました")) << FirstBox();
    // Without this check, a listed instruction that the script never reached would pass unnoticed.
    // The two sets share no name, so their sizes can simply be added.
    EXPECT_EQ(seen.size(), fused.size() + copies.size());
}

}  // namespace
