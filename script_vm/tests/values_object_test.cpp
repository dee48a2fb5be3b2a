/*
 * Runs small assembled scripts against the machine's object and reference instructions, from
 * ASSERT, NEW and the reference counts to the destructors at the end of main, and tests SetSlot
 * from outside a script. Results come back through the script's globals, the boxes kept by
 * m_recorder and the page count, which exposes anything left unreleased. An answer to a box must
 * be queued before the run, because the box opens in the middle of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "values_test_support.h"

namespace {

using valuestest::ScriptFixture;

class Objects : public ScriptFixture {};

// ASSERT takes the condition, the expression text, the file name and the line.
std::string AssertScript(int condition) {
    // The global reached turns 1 only if the script goes on after ASSERT. The 42 of .keyc is also
    // what the debug mode test gives to BuildDebugInfoHead.
    return R"(
.keyc 42
.global int reached
.function void main
    PUSH )" +
           std::to_string(condition) +
           R"(
    S_PUSH "x > 0"
    S_PUSH "game.jaf"
    PUSH 12
    ASSERT
    SH_GLOBAL_ASSIGN_IMM gl:reached 1
    RETURN
.main main
)";
}

TEST_F(Objects, ATrueAssertionShowsNothingAndReleasesItsTexts) {
    ASSERT_TRUE(RunSource(AssertScript(1)));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(Global(0), 1);
    // Only the global page may remain; either pushed text left behind would raise the count.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 1);
}

TEST_F(Objects, AFalseAssertionAsksWhetherToGoOn) {
    m_recorder.QueueAnswer(1);  // OK
    ASSERT_TRUE(RunSource(AssertScript(0)));
    EXPECT_EQ(FirstBox(), "【 game.jaf(12) 】\n\nＶＭを続行しますか？");
    EXPECT_EQ(Global(0), 1);
    // This box comes after the question, so the script ran on to the end of main.
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 1);
}

TEST_F(Objects, CancelStopsTheScript) {
    m_recorder.QueueAnswer(2);  // Cancel
    ASSERT_TRUE(RunSource(AssertScript(0)));
    EXPECT_TRUE(Shown("ＶＭを続行しますか？"));
    EXPECT_EQ(Global(0), 0);
    EXPECT_TRUE(m_vm->IsHalted());
    // The question is the only box: after Cancel, the one for the end of main does not appear.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
}

TEST_F(Objects, InDebugModeTheExpressionIsShownToo) {
    m_recorder.QueueAnswer(1);
    const auto debugInfo = testsupport::BuildDebugInfoHead(42);
    // Start is called directly because the debug info has to go in with the program, before Run.
    ASSERT_TRUE(Start(vmtest::Assemble(AssertScript(0)), &debugInfo));
    ASSERT_TRUE(m_vm->IsDebugMode());
    m_vm->SetDebuggerRunning(true);
    m_globalPage = m_vm->GetGlobalPageNumber();
    m_vm->Run();
    EXPECT_EQ(FirstBox(), "【 game.jaf(12) 】\n\nx > 0\n\nＶＭを続行しますか？");
    EXPECT_EQ(Global(0), 1);
}

// NEW runs the constructor before it pushes the new object; DeletePage and
// SP_DEC release it, SP_INC counts a reference; -1 is no page for
// DeletePage and SP_INC.
TEST_F(Objects, NewMakesAnObjectThatThePageCountsRelease) {
    // The first object's count goes 1, 2 with SP_INC, then 1 and 0 with the two SP_DEC, and the
    // destructor runs at 0. The second object is released by DeletePage, which takes the number
    // that ASSIGN leaves on the stack. Both globals are plain ints, so they hold page numbers
    // without owning the objects.
    ASSERT_TRUE(RunSource(R"(
.global int constructed
.global int destroyed
.global int object
.global int member
.global int again
.struct Box ctor=Box@Box dtor=Box@~Box
.member int value
.endstruct
.function void Box@Box
    SH_MEM_ASSIGN_IMM mb:Box.value 5
    PUSHGLOBALPAGE
    PUSH gl:constructed
    SH_GLOBALREF gl:constructed
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void Box@~Box
    PUSHGLOBALPAGE
    PUSH gl:destroyed
    SH_GLOBALREF gl:destroyed
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void main
    PUSHGLOBALPAGE
    PUSH gl:object
    PUSH st:Box
    NEW
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:member
    SH_GLOBALREF gl:object
    PUSH 0
    REF
    ASSIGN
    POP
    PUSH -1
    DeletePage
    PUSH -1
    SP_INC
    SH_GLOBALREF gl:object
    SP_INC
    SH_GLOBALREF gl:object
    SP_DEC
    SH_GLOBALREF gl:object
    SP_DEC
    PUSHGLOBALPAGE
    PUSH gl:again
    PUSH st:Box
    NEW
    ASSIGN
    DeletePage
    RETURN
.main main
)"));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(Global(0), 2);  // two objects made
    EXPECT_EQ(Global(1), 2);  // both torn down once
    EXPECT_EQ(Global(3), 5);  // the constructor had run when NEW pushed
    // The released number was handed out again.
    EXPECT_EQ(Global(4), Global(2));
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 1);
}

// Each code is the body of a main that must fail. In the last case DUP makes one page serve as
// both expression and file name, so releasing the second text fails; the condition is 0, yet only
// that error is shown, so the texts are released before the question is asked.
const struct {
    const char* name;
    const char* code;
    const char* message;
} kObjectErrors[] = {
    {"NewOfNoStruct", "PUSH 99\nNEW", "【 NEW 】命令\n構造体ページの作成に失敗しました StructNum = 99"},
    {"DeleteOfNoPage", "PUSH 99\nDeletePage", "【 DeletePage 】命令\nページ削除に失敗しました Page = 99"},
    {"IncOfNoPage", "PUSH 99\nSP_INC", "命令コード【 SP_INC 】\nページ99をインクリメントできません"},
    {"DecOfMinusOne", "PUSH -1\nSP_DEC", "【 SP_DEC 】命令\nページ-1をデクリメントできません"},
    {"AssertWithoutAFileText", "PUSH 0\nS_PUSH \"e\"\nPUSH 98\nPUSH 1\nASSERT",
     "ページの取得に失敗１:98：命令コード【 ASSERT 】"},
    {"AssertWithoutAnExpressionText", "PUSH 0\nPUSH 97\nS_PUSH \"f\"\nPUSH 1\nASSERT",
     "ページの取得に失敗１:97：命令コード【 ASSERT 】"},
    {"AssertReleasingOneTextTwice", "PUSH 0\nS_PUSH \"f\"\nDUP\nPUSH 1\nASSERT",
     "存在しない文字列ページを削除しようとしている：命令コード【 ASSERT 】"},
};

TEST_F(Objects, FailuresHaltWithTheirTexts) {
    for (const auto& c : kObjectErrors) {
        SCOPED_TRACE(c.name);
        m_recorder.ClearRecorded();
        // All cases share one fixture, so the machine of the previous case is taken down by hand.
        // TearDown must therefore bear being called before any script has started and once more
        // after the last case.
        TearDown();
        ASSERT_TRUE(RunSource(Script(c.code)));
        EXPECT_TRUE(Shown(c.message)) << FirstBox();
        EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
        EXPECT_TRUE(m_vm->IsHalted());
    }
}

// At the end of main every global object runs its destructor exactly once,
// from the last global to the first, and the one after a destroyed object is
// still reached.
TEST_F(Objects, GlobalObjectsAreDestroyedOnceInOrderAtTheEndOfMain) {
    // Each destructor appends its name to log, so the text records the order, and a second run of
    // either would show up as a repeated name.
    ASSERT_TRUE(RunSource(R"(
.global string log
.global struct:First first
.global struct:Second second
.struct First dtor=First@~First
.endstruct
.struct Second dtor=Second@~Second
.endstruct
.function void First@~First
    SH_GLOBALREF gl:log
    S_PUSH "first;"
    S_PLUSA2
    S_POP
    RETURN
.function void Second@~Second
    SH_GLOBALREF gl:log
    S_PUSH "second;"
    S_PLUSA2
    S_POP
    RETURN
.function void main
    RETURN
.main main
)"));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(GlobalText(0), "second;first;");
}

// The frames of the active calls are counted from the outermost one.
TEST_F(Objects, FunctionNamesOfNestedCalls) {
    // Only inner asks, while three calls are active: depths 0 to 2 have names, and depth 3 gives
    // an empty text without an error.
    ASSERT_TRUE(RunSource(R"(
.global string depth0
.global string depth1
.global string depth2
.global string depth3
.function void inner
    SH_GLOBALREF gl:depth0
    PUSH 0
    SH_S_ASSIGN_FUNCSTACKNAME
    SH_GLOBALREF gl:depth1
    PUSH 1
    SH_S_ASSIGN_FUNCSTACKNAME
    SH_GLOBALREF gl:depth2
    PUSH 2
    SH_S_ASSIGN_FUNCSTACKNAME
    SH_GLOBALREF gl:depth3
    PUSH 3
    SH_S_ASSIGN_FUNCSTACKNAME
    RETURN
.function void middle
    CALLFUNC fn:inner
    RETURN
.function void main
    CALLFUNC fn:middle
    RETURN
.main main
)"));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(GlobalText(0), "main");
    EXPECT_EQ(GlobalText(1), "middle");
    EXPECT_EQ(GlobalText(2), "inner");
    EXPECT_EQ(GlobalText(3), "");
}

// The store of a resume load reports through the machine.
TEST_F(Objects, SetSlotTestsThePageAndTheSlot) {
    ASSERT_TRUE(StartSource(Script("")));
    EXPECT_TRUE(m_vm->SetSlot(0, 0, 7));
    std::int32_t value = 0;
    EXPECT_TRUE(m_vm->GetPageManager().GetSlot(0, 0, value));
    EXPECT_EQ(value, 7);
    // The global page has two slots, result at 0 and text at 1, so index 2 lies outside it.
    EXPECT_FALSE(m_vm->SetSlot(0, 2, 7));
    EXPECT_TRUE(
        Shown("【 system.ResumeSave 】命令\n変数設定エラー\nData(Page : 0, Index : 2) = "
              "7\nPageの最大インデックス = 2"))
        << FirstBox();
    m_recorder.ClearRecorded();
    EXPECT_FALSE(m_vm->SetSlot(55, 1, 7));
    EXPECT_TRUE(Shown("【 system.ResumeSave 】命令\nページが存在しません (Page : 55, Index : 1)"))
        << FirstBox();
}

}  // namespace
