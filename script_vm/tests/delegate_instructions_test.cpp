/*
 * Exercises delegates, which are ordered lists of targets held in VM pages, at two levels. The
 * first tests call the page functions directly on a CPageManager without running a script. The
 * others assemble a small script, run it in the VM and read back its global variables and the
 * recorded texts. Those scripts push a delegate and then its arguments, let DG_CALLBEGIN prepare
 * the call, and loop over DG_CALL, which runs one target per pass and jumps to its label when none
 * is left. Object -1 marks a plain function; for other targets the serial tells a released object
 * from a later one under the same number.
 */
#include <gtest/gtest.h>

#include "foundation/text/sjis_literal.h"
#include "script_vm/delegate_instructions.h"
#include "script_vm/page_manager.h"
#include "vm_test_support.h"

namespace {

using kolm3vm::CPage;
using kolm3vm::CPageManager;
using kolm3vm::DelegateEntry;
using vmtest::VmFixture;

// Reads entries from index 0 until GetDelegateEntry returns false, so the result keeps the order
// of the list. The serial is left out of the pairs, so comparisons made with this helper say
// nothing about it.
std::vector<std::pair<std::int32_t, std::int32_t>> Targets(const CPage& page) {
    std::vector<std::pair<std::int32_t, std::int32_t>> targets;
    DelegateEntry entry;
    for (std::int32_t i = 0; kolm3vm::GetDelegateEntry(page, i, entry); ++i)
        targets.emplace_back(entry.m_object, entry.m_function);
    return targets;
}

using TargetList = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST(DelegatePage, TargetsAreKeptOnceInCallOrder) {
    CPageManager pages(nullptr);
    // The reference is kept while further pages are created below, so the test relies on a page
    // staying at its address when the manager makes another.
    CPage& d = *pages.GetPage(pages.NewDelegatePage());
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, -1, 3, 0));
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, 7, 4, 11));
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, -1, 5, 0));
    // The same target again moves to the end; the serial is not compared.
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, 7, 4, 99));
    EXPECT_EQ(Targets(d), (TargetList{{-1, 3}, {-1, 5}, {7, 4}}));
    // Function 0 means "no target": the call succeeds and the list keeps its three entries.
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, -1, 0, 0));  // no function: nothing
    EXPECT_EQ(kolm3vm::GetDelegateCount(d), 3);
    EXPECT_TRUE(kolm3vm::FindDelegateMethod(d, 7, 4));
    // Both halves of a target must match: object 7 is listed with function 4, not with function 3.
    EXPECT_FALSE(kolm3vm::FindDelegateMethod(d, 7, 3));

    ASSERT_TRUE(kolm3vm::eraseDelegateMethod(d, -1, 5));
    ASSERT_TRUE(kolm3vm::eraseDelegateMethod(d, -1, 5));  // none left: still true
    EXPECT_EQ(Targets(d), (TargetList{{-1, 3}, {7, 4}}));

    // e becomes {-1,3}, {-1,8}. It shares {-1,3} with d, which makes the reordering in the next
    // step visible.
    CPage& e = *pages.GetPage(pages.NewDelegatePage());
    ASSERT_TRUE(kolm3vm::setDelegateMethod(e, -1, 3, 0));
    ASSERT_TRUE(kolm3vm::addDelegateMethod(e, -1, 8, 0));
    // d += e: e's targets leave d and come back at its end.
    ASSERT_TRUE(kolm3vm::addDelegatePage(d, e));
    EXPECT_EQ(Targets(d), (TargetList{{7, 4}, {-1, 3}, {-1, 8}}));
    // Adding a delegate to itself must leave both its members and their order alone, even though
    // the list being read is also the one being changed.
    ASSERT_TRUE(kolm3vm::addDelegatePage(d, d));
    EXPECT_EQ(Targets(d), (TargetList{{7, 4}, {-1, 3}, {-1, 8}}));
    // d -= e
    ASSERT_TRUE(kolm3vm::subDelegatePage(e, d));
    EXPECT_EQ(Targets(d), (TargetList{{7, 4}}));
    // The lists differ before this call, {7,4} against {-1,3}, {-1,8}, so the equality below shows
    // that the copy took place.
    ASSERT_TRUE(kolm3vm::copyDelegatePage(d, e));
    EXPECT_EQ(Targets(d), Targets(e));
    // Setting function 0 empties the delegate.
    ASSERT_TRUE(kolm3vm::setDelegateMethod(d, -1, 0, 0));
    EXPECT_EQ(d.GetSize(), 0u);
}

TEST(DelegatePage, CleaningDropsTargetsWhoseObjectHasGone) {
    CPageManager pages(nullptr);
    // Any page stands for an object here: only its number and serial count.
    const std::int32_t object = pages.NewStringPage();
    // This page is released later so that its number can be given out again; the serial read on
    // the next line belongs to this first holder of the number.
    const std::int32_t gone = pages.NewStringPage();
    const std::int32_t goneSerial = pages.GetPage(gone)->m_serial;
    CPage& d = *pages.GetPage(pages.NewDelegatePage());
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, gone, 2, goneSerial));
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, object, 2, pages.GetPage(object)->m_serial));
    ASSERT_TRUE(kolm3vm::addDelegateMethod(d, -1, 6, 0));
    ASSERT_TRUE(pages.DeletePage(gone));
    // The number comes back for another object, with a new serial.
    ASSERT_EQ(pages.NewStringPage(), gone);
    // The first entry still names an existing page number, so looking up the number alone would
    // keep it. It goes because its stored serial differs from that of the new page. The plain
    // function has no object to check and stays.
    ASSERT_TRUE(kolm3vm::gcDelegate(d));
    EXPECT_EQ(Targets(d), (TargetList{{object, 2}, {-1, 6}}));
}

class Delegates : public VmFixture {};

// Targets append "object id, a, b" (id 0 for the plain function) to `log` as
// decimal digits, so the log shows who was called, in which order, with which
// arguments.
const char* kTargets = R"(
.global int log
.global int count
.global delegate d
.global struct:T t1
.global struct:T t2
.global int spare
.struct T
.member int id
.endstruct
.delegate void Pair
.param int a
.param int b
.function void unused           ; function 0 can be no target
    RETURN
.function void record
    .param int a
    .param int b
    PUSHGLOBALPAGE
    PUSH gl:log
    SH_GLOBALREF gl:log
    PUSH 1000
    MUL
    SH_LOCALREF lc:a
    PUSH 10
    MUL
    ADD
    SH_LOCALREF lc:b
    ADD
    ASSIGN
    POP
    RETURN
.function void T@Hit
    .param int a
    .param int b
    PUSHGLOBALPAGE
    PUSH gl:log
    SH_GLOBALREF gl:log
    PUSH 1000
    MUL
    PUSHSTRUCTPAGE
    PUSH mb:T.id
    REF
    PUSH 100
    MUL
    ADD
    SH_LOCALREF lc:a
    PUSH 10
    MUL
    ADD
    SH_LOCALREF lc:b
    ADD
    ASSIGN
    POP
    RETURN
; releases the object in `spare` and puts a new object (id 9) under its number
.function void T@Kill
    .param int a
    .param int b
    SH_GLOBALREF gl:spare
    SR_POP
    PUSHGLOBALPAGE
    PUSH gl:spare
    SH_GLOBALREF gl:t2
    SR_REF2 st:T
    ASSIGN
    PUSH mb:T.id
    PUSH 9
    ASSIGN
    POP
    RETURN
.function void setup
    SH_GLOBALREF gl:t1
    PUSH mb:T.id
    PUSH 1
    ASSIGN
    POP
    SH_GLOBALREF gl:t2
    PUSH mb:T.id
    PUSH 2
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:spare
    SH_GLOBALREF gl:t1
    SR_REF2 st:T
    ASSIGN
    PUSH mb:T.id
    PUSH 3
    ASSIGN
    POP
    RETURN
.function void callWith34
    SH_GLOBALREF gl:d
    PUSH 3
    PUSH 4
    DG_CALLBEGIN dg:Pair
again:
    DG_CALL dg:Pair done
    JUMP again
done:
    RETURN
)";

// A delegate of two int parameters with a plain function and two methods: each
// target receives the arguments in order, in the order of the list; a target
// whose object was released (its number reused) is dropped.
TEST_F(Delegates, CallsEveryLiveTargetInOrder) {
    // setup gives t1 id 1, t2 id 2 and spare id 3. The list is built as spare, record, t1, t2.
    // Then spare's object is released and a copy of t2 is stored under the same number, so the
    // first entry names an object that exists but is not the one that was added.
    ASSERT_TRUE(RunSource(std::string(kTargets) + R"(
.function void main
    CALLFUNC fn:setup
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:spare
    PUSH fn:T@Hit
    DG_ADD
    SH_GLOBALREF gl:d
    PUSH -1
    PUSH fn:record
    DG_ADD
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:t1
    PUSH fn:T@Hit
    DG_ADD
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:t2
    PUSH fn:T@Hit
    DG_ADD
    ; spare goes; a new object takes its number
    SH_GLOBALREF gl:spare
    SR_POP
    PUSHGLOBALPAGE
    PUSH gl:spare
    SH_GLOBALREF gl:t2
    SR_REF2 st:T
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:count
    SH_GLOBALREF gl:d
    DG_NUMOF
    ASSIGN
    POP
    CALLFUNC fn:callWith34
    RETURN
.main main
)"));
    // The log grows by three digits per call: record gives 34, Hit on t1 gives 34 * 1000 + 134 =
    // 34134, and Hit on t2 gives 34134 * 1000 + 234 = 34134234. Global(n) counts the .global lines
    // from 0, so a new global placed before log would shift these indices.
    EXPECT_EQ(Global(0), 34134234);
    // Four targets were added, and DG_NUMOF no longer counts the one whose object was released.
    EXPECT_EQ(Global(1), 3);
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
    // The one text is the notice that main has ended, so no error text was recorded beside it.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

// The first target releases the object of the second and another object takes
// its number: the second target is passed over, not called on the newcomer.
TEST_F(Delegates, ATargetWhoseObjectWentDuringTheCallIsPassedOver) {
    // The list is Kill on t1, Hit on spare, record. The object of the second entry is still alive
    // when DG_CALLBEGIN runs and is released inside the first call, so checking the list once at
    // the start would not be enough: liveness has to be judged as each target comes up.
    ASSERT_TRUE(RunSource(std::string(kTargets) + R"(
.function void main
    CALLFUNC fn:setup
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:t1
    PUSH fn:T@Kill
    DG_ADD
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:spare
    PUSH fn:T@Hit
    DG_ADD
    SH_GLOBALREF gl:d
    PUSH -1
    PUSH fn:record
    DG_ADD
    CALLFUNC fn:callWith34
    RETURN
.main main
)"));
    // Only record has written to the log. Had Hit run on the newcomer with id 9, the log would be
    // 934 first and then 934 * 1000 + 34 = 934034.
    EXPECT_EQ(Global(0), 34);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

// Results: each target's result replaces the last; an empty delegate leaves the
// dummy and jumps to the end at once.
struct ResultCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char* name;
    // Script lines that must leave exactly one delegate page on the stack. Instructions such as
    // DG_ADD and DG_SET consume their page operand, which is why the cases use DUP before them.
    const char* targets;
    std::int32_t expected;
};

// ten and twenty return 10 and 20, so the value tells which target ran last: in "Added", {twenty}
// += {ten} ends with ten and gives 10. In "ByNameOfAnotherShape" the function other takes a
// parameter that Get lacks, so the name yields no target; other would return 1, and the 0 shows
// that it did not run.
const ResultCase kResults[] = {
    {"LastTargetWins", "PUSH -1\nPUSH fn:ten\nDG_NEW_FROM_METHOD\nDUP\nPUSH -1\nPUSH fn:twenty\nDG_ADD", 20},
    {"EmptyGivesZero", "DG_NEW", 0},
    {"FunctionZeroEmpties", "PUSH -1\nPUSH fn:ten\nDG_NEW_FROM_METHOD\nDUP\nPUSH -1\nPUSH 0\nDG_SET", 0},
    {"Erased",
     "PUSH -1\nPUSH fn:ten\nDG_NEW_FROM_METHOD\nDUP\nPUSH -1\nPUSH fn:twenty\nDG_ADD\nDUP\nPUSH -1\nPUSH "
     "fn:twenty\nDG_ERASE",
     10},
    {"Copied", "PUSH -1\nPUSH fn:twenty\nDG_NEW_FROM_METHOD\nDG_COPY", 20},
    {"CopyReleased", "PUSH -1\nPUSH fn:twenty\nDG_NEW_FROM_METHOD\nDUP\nDG_COPY\nDG_POP", 20},
    {"Cleared", "PUSH -1\nPUSH fn:twenty\nDG_NEW_FROM_METHOD\nDUP\nDG_CLEAR", 0},
    {"Assigned", "DG_NEW\nDUP\nPUSH -1\nPUSH fn:ten\nDG_NEW_FROM_METHOD\nDG_ASSIGN\nPOP", 10},
    {"Added",
     "PUSH -1\nPUSH fn:twenty\nDG_NEW_FROM_METHOD\nDUP\nPUSH -1\nPUSH "
     "fn:ten\nDG_NEW_FROM_METHOD\nDG_PLUSA\nPOP",
     10},
    {"Subtracted",
     "PUSH -1\nPUSH fn:ten\nDG_NEW_FROM_METHOD\nDUP\nPUSH -1\nPUSH fn:twenty\nDG_ADD\nDUP\nPUSH -1\nPUSH "
     "fn:twenty\nDG_NEW_FROM_METHOD\nDG_MINUSA\nPOP",
     10},
    {"ByName", "PUSH -1\nS_PUSH \"twenty\"\nPUSH dg:Get\nDG_STR_TO_METHOD\nDG_NEW_FROM_METHOD", 20},
    {"ByNameOfAnotherShape", "PUSH -1\nS_PUSH \"other\"\nPUSH dg:Get\nDG_STR_TO_METHOD\nDG_NEW_FROM_METHOD",
     0},
    {"ByUnknownName", "PUSH -1\nS_PUSH \"nothing\"\nPUSH dg:Get\nDG_STR_TO_METHOD\nDG_NEW_FROM_METHOD", 0},
};

class Result : public VmFixture, public ::testing::WithParamInterface<ResultCase> {};

// After the loop the stack is 77, result. The SWAP pairs slide the global page and the variable's
// index beneath the value, as ASSIGN wants page, index, value; POP then drops the value ASSIGN
// leaves. The same sequence stores the 77. The function called unused takes number 0, which could
// not serve as a target.
TEST_P(Result, IsTheLastTargets) {
    // The delegate built by the case lies on the stack; the call leaves the
    // result on top, over a sentinel.
    ASSERT_TRUE(RunSource(std::string(R"(
.global int result
.global int sentinel
.delegate int Get
.function void unused
    RETURN
.function int ten
    PUSH 10
    RETURN
.function int twenty
    PUSH 20
    RETURN
.function int other
    .param int x
    PUSH 1
    RETURN
.function void main
    PUSH 77
)") + GetParam().targets + R"(
    DG_CALLBEGIN dg:Get
again:
    DG_CALL dg:Get done
    JUMP again
done:
    PUSHGLOBALPAGE
    SWAP
    PUSH gl:result
    SWAP
    ASSIGN
    POP
    PUSHGLOBALPAGE
    SWAP
    PUSH gl:sentinel
    SWAP
    ASSIGN
    POP
    RETURN
.main main
)"));
    EXPECT_EQ(Global(0), GetParam().expected);
    // The sentinel survives only if the call removed the delegate and left a single result; one
    // cell too many or too few would put another value here.
    EXPECT_EQ(Global(1), 77);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

INSTANTIATE_TEST_SUITE_P(Delegates, Result, ::testing::ValuesIn(kResults),
                         [](const auto& info) { return std::string(info.param.name); });

// Each target gets its own copy of a string argument: the first overwrites its
// first character and the second still sees the original. Afterwards no
// argument page is left, and a string delegate without targets gives "".
const char* kLook = R"(
    .param string s
    PUSHGLOBALPAGE
    PUSH gl:log
    SH_GLOBALREF gl:log
    PUSH 1000
    MUL
    SH_LOCALREF lc:s
    PUSH 0
    C_REF
    ADD
    ASSIGN
    POP
    SH_LOCALREF lc:s
    PUSH 0
    PUSH 0x5A
    C_ASSIGN
    POP
    RETURN
)";

// look and look2 share one body but must be two functions, because adding the same target twice
// would merely move it to the end and give a single call.
TEST_F(Delegates, StringArgumentsAreCopiedPerTarget) {
    ASSERT_TRUE(StartSource(std::string(R"(
.global int log
.global int emptyResult
.delegate void Text
.param string s
.delegate string Name
.function void unused
    RETURN
.function void look)") + kLook +
                            ".function void look2" + kLook + R"(
.function void main
    PUSH -1
    PUSH fn:look
    DG_NEW_FROM_METHOD
    DUP
    PUSH -1
    PUSH fn:look2
    DG_ADD
    S_PUSH "ABC"
    DG_CALLBEGIN dg:Text
again:
    DG_CALL dg:Text done
    JUMP again
done:
    DG_NEW
    DG_CALLBEGIN dg:Name
again2:
    DG_CALL dg:Name done2
    JUMP again2
done2:
    PUSHGLOBALPAGE
    SWAP
    PUSH gl:emptyResult
    SWAP
    ASSIGN
    POP
    RETURN
.main main
)"));
    m_globalPage = m_vm->GetGlobalPageNumber();
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    // The character 'A' is 65, so the log goes from 65 to 65 * 1000 + 65 = 65065. If the 0x5A (90)
    // written by the first target reached the second, it would be 65090.
    EXPECT_EQ(Global(0), 65065);
    // A string result is a page number, so the global is looked up as a page. The dummy result of
    // an empty string delegate is thus a real page holding an empty text, not a missing one.
    const CPage* empty = m_vm->GetPageManager().GetPage(Global(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_kind, kolm3vm::PAGE_STRING);
    EXPECT_STREQ(empty->GetText(), "");
    // Left: the global page, the two delegate pages the script made and the
    // empty result.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 4);
}

// The call buffers hold 256 argument cells: a delegate of 256 int parameters
// passes its last argument through.
TEST_F(Delegates, TwoHundredFiftySixArgumentCells) {
    // The same parameter block declares both the delegate type and the function, so their shapes
    // agree, as DG_CALL requires. The function called unused takes number 0 so that wide gets a
    // number that can be a target.
    std::string source = ".global int last\n.function void unused\nRETURN\n.delegate void Wide\n";
    std::string params;
    for (int i = 0; i < 256; ++i)
        params += ".param int p" + std::to_string(i) + "\n";
    source += params + ".function void wide\n" + params +
              "PUSHGLOBALPAGE\nPUSH gl:last\nSH_LOCALREF lc:p255\nASSIGN\nPOP\nRETURN\n"
              ".function void main\nPUSH -1\nPUSH fn:wide\nDG_NEW_FROM_METHOD\n";
    // Pushes 1 to 256, so parameter p255 receives 256. A shift by one cell would show up as 255,
    // the value of p254.
    for (int i = 0; i < 256; ++i)
        source += "PUSH " + std::to_string(i + 1) + "\n";
    source += "DG_CALLBEGIN dg:Wide\nagain:\nDG_CALL dg:Wide done\nJUMP again\ndone:\nRETURN\n.main main\n";
    ASSERT_TRUE(RunSource(source));
    EXPECT_EQ(Global(0), 256);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

using vmtest::ErrorCase;

// Each fragment is the body of main in the script below. That script declares two delegate types,
// so type 5 does not exist, and four functions, so function 40 does not either. The last two cases
// show that DG_SET accepts a target of the wrong shape or an unknown function number, and that the
// error comes at DG_CALL. The 0 given to DG_CALL as its jump label is not reached, as the VM halts
// first.
const ErrorCase kDelegateErrors[] = {
    {"SetOnNoPage", "PUSH 99\nPUSH -1\nPUSH fn:f\nDG_SET",
     "【 DG_SET 】命令\nページ取得エラー\nページ番号 = 99"},
    {"AddOnAStringPage", "SH_GLOBALREF gl:s\nPUSH -1\nPUSH fn:f\nDG_ADD",
     "【 DG_ADD 】命令\nページ取得エラー\nページ番号 = "},
    {"AddOfNoObject", "SH_GLOBALREF gl:d\nPUSH 77\nPUSH fn:f\nDG_ADD",
     "【 DG_ADD 】命令\n構造体ページ取得エラー\nページ番号 = 77"},
    {"NewFromNoObject", "PUSH 77\nPUSH fn:f\nDG_NEW_FROM_METHOD",
     "【 DG_NEW_FROM_METHOD 】命令\n構造体ページ取得エラー\nページ番号 = 77"},
    {"NumOfNoPage", "PUSH -1\nDG_NUMOF", "【 DG_NUMOF 】命令\nページ取得エラー\nページ番号 = -1"},
    {"PopOfNoPage", "PUSH 99\nDG_POP",
     "【 DG_POP 】命令\ndelegateページの削除に失敗しました\nページ番号 = 99"},
    {"StrToMethodOfNoPage", "PUSH 99\nPUSH dg:One\nDG_STR_TO_METHOD",
     "【 DG_STR_TO_METHOD 】命令\n関数ページの取得に失敗99"},
    {"BeginOfNoType", "SH_GLOBALREF gl:d\nDG_CALLBEGIN 5",
     "【 DG_CALLBEGIN 】命令\ndelegate型情報取得エラー\ndelegate型番号 = 5"},
    {"BeginOfNoPage", "PUSH 99\nPUSH 1\nDG_CALLBEGIN dg:One",
     "【 DG_CALLBEGIN 】命令\nページ取得エラー\nページ番号 = 99"},
    {"CallOfNoType", "DG_CALL 5 0", "【 DG_CALL 】命令\ndelegate型情報取得エラー\ndelegate型番号 = 5"},
    {"StructResultType", "SH_GLOBALREF gl:d\nDG_CALLBEGIN dg:Object",
     "【 DG_CALLBEGIN 】命令\nダミーの戻り値のプッシュに失敗しました"},
    // A target of another parameter shape is refused, not given the wrong cells.
    {"TargetOfAnotherShape",
     "SH_GLOBALREF gl:d\nPUSH -1\nPUSH fn:two\nDG_SET\nSH_GLOBALREF gl:d\nPUSH 1\nDG_CALLBEGIN "
     "dg:One\nDG_CALL dg:One 0",
     "【 DG_CALL 】命令\n関数の呼び出しに失敗しました"},
    {"TargetIsNoFunction",
     "SH_GLOBALREF gl:d\nPUSH -1\nPUSH 40\nDG_SET\nSH_GLOBALREF gl:d\nPUSH 1\nDG_CALLBEGIN dg:One\nDG_CALL "
     "dg:One 0",
     "【 DG_CALL 】命令\n関数情報の取得に失敗しました\n関数番号 = 40"},
};

class DelegateError : public VmFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DelegateError, HaltsWithItsText) {
    // RunSource is expected to return true here as well: the script loads, and the error arises
    // while main runs.
    ASSERT_TRUE(RunSource(std::string(R"(
.global delegate d
.global string s
.struct O
.endstruct
.delegate void One
.param int a
.delegate struct:O Object
.function void unused
    RETURN
.function void f
    .param int a
    RETURN
.function void two
    .param int a
    .param int b
    RETURN
.function void main
)") + GetParam().code + "\nRETURN\n.main main\n"));
    // Stops the test before the first text is used in the failure message below.
    ASSERT_FALSE(m_recorder.RecordedTexts().empty());
    EXPECT_TRUE(Shown(GetParam().message)) << m_recorder.RecordedTexts()[0];
    // A single text means that the VM stopped at the first error and did not go on to record the
    // notice that main has ended.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
}

INSTANTIATE_TEST_SUITE_P(Scripts, DelegateError, ::testing::ValuesIn(kDelegateErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Delegates, NumOfAndExistDropReleasedObjects) {
    // spare gets its own copy of t, and both objects are added to d with the same method, so the
    // entries differ only in their object. T@Hit takes no arguments and is not called; the test
    // looks only at counting and lookup.
    ASSERT_TRUE(RunSource(R"(
.global int before
.global int after
.global int existing
.global int missing
.global delegate d
.global int spare
.global struct:T t
.struct T
.endstruct
.function void unused
    RETURN
.function void T@Hit
    RETURN
.function void main
    PUSHGLOBALPAGE
    PUSH gl:spare
    SH_GLOBALREF gl:t
    SR_REF2 st:T
    ASSIGN
    POP
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:spare
    PUSH fn:T@Hit
    DG_ADD
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:t
    PUSH fn:T@Hit
    DG_ADD
    PUSHGLOBALPAGE
    PUSH gl:before
    SH_GLOBALREF gl:d
    DG_NUMOF
    ASSIGN
    POP
    SH_GLOBALREF gl:spare
    SR_POP
    PUSHGLOBALPAGE
    PUSH gl:after
    SH_GLOBALREF gl:d
    DG_NUMOF
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:existing
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:t
    PUSH fn:T@Hit
    DG_EXIST
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:missing
    SH_GLOBALREF gl:d
    SH_GLOBALREF gl:spare
    PUSH fn:T@Hit
    DG_EXIST
    ASSIGN
    POP
    RETURN
.main main
)"));
    EXPECT_EQ(Global(0), 2);
    // Releasing the object does not touch the delegate itself; the entry is gone by the time
    // DG_NUMOF gives its count.
    EXPECT_EQ(Global(1), 1);
    EXPECT_EQ(Global(2), 1);
    // spare still holds the old number, which no new object has taken here. DG_EXIST answers 0 for
    // it, where DG_ADD halts the VM on an object that does not exist.
    EXPECT_EQ(Global(3), 0);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

}  // namespace
