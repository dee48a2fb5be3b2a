/*
 * Runs small assembled scripts through the machine to pin down how its switch, message, scenario
 * jump, call jump, marker and character instructions steer control and leave the stack. A script
 * writes what happened into globals, and the test reads these by slot number in the order of the
 * .global lines. Errors and the end of main both arrive as texts in m_recorder, so a single
 * recorded text after a good run is the end-of-main message and nothing else. Page counts of 1
 * mean that only the global page is left. Tests that start several machines release each one and
 * clear the recorder before the next.
 */
#include <gtest/gtest.h>

#include "foundation/text/sjis_literal.h"
#include "script_vm/page_manager.h"
#include "vm_test_support.h"

namespace {

using vmtest::VmFixture;

class Control : public VmFixture {
protected:
    // A global string's slot holds a page number, not the text, so tests read the text through
    // Page(Global(slot)).
    const kolm3vm::CPage* Page(std::int32_t number) { return m_vm->GetPageManager().GetPage(number); }
};

// Stores the top of the stack into global `slot`; what lies below stays.
std::string StoreTop(const char* global) {
    // With v on top the stack goes v, then page v, then page v slot, then page slot v. ASSIGN
    // takes these three and leaves v, which the final POP removes, so the value below v becomes
    // the new top.
    return std::string("PUSHGLOBALPAGE\nSWAP\nPUSH gl:") + global + "\nSWAP\nASSIGN\nPOP\n";
}

// Each switch case ends in `result` (0 when control fell through) with the
// sentinel pushed before the switch still on the stack.
struct SwitchCase {
    const char* name;
    const char* table;  // the .switch line
    const char* value;  // the code that pushes the switched value
    // Kept apart from the table so that an instruction can be paired with a table of the other
    // kind.
    const char* instruction;
    // 1, 2 and 3 stand for the case labels in their order and 9 for the label other.
    std::int32_t expected;
};

// An integer switch on a string table takes not even the default: IntSwitchOnAStringTable names
// other as its default, yet expects 0. The text "twoo" guards against matching "two" by its
// beginning alone.
const SwitchCase kSwitches[] = {
    {"IntCase", ".switch t int default=other", "PUSH 2", "CMD_SWITCH sw:t", 2},
    {"IntDefault", ".switch t int default=other", "PUSH 5", "CMD_SWITCH sw:t", 9},
    {"IntNoDefaultFallsThrough", ".switch t int", "PUSH 5", "CMD_SWITCH sw:t", 0},
    {"IntNegativeCase", ".switch t int", "PUSH -3", "CMD_SWITCH sw:t", 3},
    {"IntSwitchOnAStringTable", ".switch t string default=other", "PUSH 1", "CMD_SWITCH sw:t", 0},
    {"StringCase", ".switch t string default=other", "S_PUSH \"two\"", "CMD_STRSWITCH sw:t", 2},
    {"StringCaseOfTwoByteText", ".switch t string", "S_PUSH \"あい\"", "CMD_STRSWITCH sw:t", 3},
    {"StringDefault", ".switch t string default=other", "S_PUSH \"twoo\"", "CMD_STRSWITCH sw:t", 9},
    {"StringNoDefaultFallsThrough", ".switch t string", "S_PUSH \"\"", "CMD_STRSWITCH sw:t", 0},
};

class Switch : public Control, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switch, JumpsToItsCase) {
    // The case values must suit the table, so the .switch line decides and not the instruction.
    // IntSwitchOnAStringTable thus gets string cases although it runs CMD_SWITCH.
    const bool strings = std::string(GetParam().table).find("string") != std::string::npos;
    const std::string cases = strings ? ".case \"one\" one\n.case \"two\" two\n.case \"あい\" three\n"
                                      : ".case 1 one\n.case 2 two\n.case -3 three\n";
    // The JUMP right after the switch is reached only when control falls through, and it skips all
    // the assignments, so result keeps its initial 0. The block at other needs no jump because end
    // follows it.
    ASSERT_TRUE(StartSource(std::string(R"(
.global int result
.global int sentinel
.function void main
    PUSH 77
)") + GetParam().value + "\n" +
                            GetParam().instruction + R"(
    JUMP end
one:
    SH_GLOBAL_ASSIGN_IMM gl:result 1
    JUMP end
two:
    SH_GLOBAL_ASSIGN_IMM gl:result 2
    JUMP end
three:
    SH_GLOBAL_ASSIGN_IMM gl:result 3
    JUMP end
other:
    SH_GLOBAL_ASSIGN_IMM gl:result 9
end:
)" + StoreTop("sentinel") + "RETURN\n" +
                            GetParam().table + "\n" + cases + ".endswitch\n.main main\n"));
    // Global reads through m_globalPage, and the page number exists only once the script has been
    // started.
    m_globalPage = m_vm->GetGlobalPageNumber();
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    EXPECT_EQ(Global(0), GetParam().expected);
    // Shows that the switch took just its own value: for PUSH 2, a value left behind would put 2
    // here instead of 77.
    EXPECT_EQ(Global(1), 77);
    // A string switch releases its text whether a case matched or not: only
    // the global page is left.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 1);
}

// The first field becomes the test's name, so it must be unique in the table and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Tables, Switch, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

// The message function receives the message number, the count and the text,
// unscrambled; it keeps the text by swapping it into a global string.
const char* kMessageFunction = R"(
.function void message
    .param int number
    .param int count
    .param string text
    SH_GLOBAL_ASSIGN_LOCAL gl:number lc:number
    SH_GLOBAL_ASSIGN_LOCAL gl:count lc:count
    PUSHGLOBALPAGE
    PUSH gl:text
    PUSHLOCALPAGE
    PUSH lc:text
    PUSH 12
    OBJSWAP
    SH_GLOBAL_ASSIGN_IMM gl:calls 1
    RETURN
)";

TEST_F(Control, MessageCallsTheMessageFunctionWithTheText) {
    ASSERT_TRUE(RunSource(std::string(R"(
.global int number
.global int count
.global string text
.global int calls
.global int afterCalls
.message "最初の文"
.message "こんにちは、世界。Hello!"
.message ""
.msgf message
)") + kMessageFunction + R"(
.function void main
    MSG 1
    SH_GLOBALREF gl:calls      ; the message function has run before this
)" + StoreTop("afterCalls") +
                          R"(
    RETURN
.main main
)"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    // afterCalls is copied from calls by the instruction after MSG. A message function that was
    // merely queued, to run once main went on, would leave 0 here.
    EXPECT_EQ(Global(4), 1);
    EXPECT_EQ(Global(0), 1);
    // The count covers the whole message table, the empty third message included, while the number
    // 1 picks the second message.
    EXPECT_EQ(Global(1), 3);
    EXPECT_EQ(Page(Global(2))->GetText(), common::SJ("こんにちは、世界。Hello!"));
}

// The table holds message 0 only, so MSG 1 is one past its end. The function is still called, with
// the number as given. Because text starts as "unchanged", an empty result proves that an empty
// string was really passed and swapped in.
TEST_F(Control, MessageOutsideTheTableGivesTheEmptyText) {
    ASSERT_TRUE(RunSource(std::string(R"(
.global int number
.global int count
.global string text
.global int calls
.gset text "unchanged"
.message "only"
.msgf message
)") + kMessageFunction + R"(
.function void main
    MSG 1
    RETURN
.main main
)"));
    EXPECT_EQ(Global(3), 1);
    EXPECT_EQ(Global(0), 1);
    EXPECT_STREQ(Page(Global(2))->GetText(), "");
}

// Without a message function, or with one of another shape, MSG calls nothing
// and makes no page.
TEST_F(Control, MessageWithoutAThreeParameterFunctionDoesNothing) {
    // The first round names no message function at all; the second names one with two parameters,
    // which would set calls to 1 if it ran.
    for (const char* extra : {"", ".msgf two\n"}) {
        SCOPED_TRACE(extra);
        ASSERT_TRUE(StartSource(std::string(R"(
.global int calls
.message "text"
.function void two
    .param int number
    .param int count
    SH_GLOBAL_ASSIGN_IMM gl:calls 1
    RETURN
.function void main
    MSG 0
    RETURN
.main main
)") + extra));
        m_globalPage = m_vm->GetGlobalPageNumber();
        ASSERT_TRUE(m_vm->Run());
        EXPECT_EQ(Global(0), 0);
        EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 1);
        EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
        m_vm->Release();
        m_vm = nullptr;
        // Without this the second round would count the first round's end-of-main text as well,
        // and the check for one text would fail.
        m_recorder.ClearRecorded();
    }
}

// main calls outer, outer calls inner, inner jumps to the scenario function
// with one argument: every call is dropped and the scenario function returns
// like main, ending the script.
const char* kScenario = R"(
.global int reached
.global int after
.global int argument
.function void scene scenario
    .param int x
    .param string s
    SH_GLOBAL_ASSIGN_LOCAL gl:argument lc:x
    SH_GLOBAL_ASSIGN_IMM gl:reached 1
    RETURN
.function void plain
    .param int x
    .param string s
    SH_GLOBAL_ASSIGN_IMM gl:reached 1
    RETURN
.function void inner
    .param int unused
    PUSH 123
    S_PUSH "text"
    S_PUSH NAME
    CMD_SJUMP
    SH_GLOBAL_ASSIGN_IMM gl:after 1
    RETURN
.function void outer
    PUSH 5
    CALLFUNC fn:inner
    SH_GLOBAL_ASSIGN_IMM gl:after 2
    RETURN
.function void main
    CALLFUNC fn:outer
    SH_GLOBAL_ASSIGN_IMM gl:after 3
    RETURN
.main main
)";

std::string Scenario(const std::string& name) {
    std::string source = kScenario;
    // Replaces the first NAME, 4 characters long, by the quoted name that S_PUSH needs. The
    // template must keep NAME in that one place, ahead of any other use of the word.
    source.replace(source.find("NAME"), 4, "\"" + name + "\"");
    return source;
}

// At the jump the stack holds 123, "text" and the function's name; the name is used up and the
// other two become x and s.
TEST_F(Control, ScenarioJumpUnwindsIntoAScenarioFunction) {
    ASSERT_TRUE(RunSource(Scenario("scene")));
    EXPECT_EQ(Global(0), 1);
    // Each caller would write its own number, 1, 2 or 3, to after if it were resumed, so 0 shows
    // that none was.
    EXPECT_EQ(Global(1), 0);
    EXPECT_EQ(Global(2), 123);
    EXPECT_TRUE(Shown("main関数の処理が終わりました"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    // Nothing of the dropped calls is left: the stacks are at their bottoms
    // and only the global page remains.
    EXPECT_EQ(m_vm->GetLocalPageStack().GetCount(), 1u);
    // The page and kind stacks keep one bottom entry even when no call is open, while the return
    // stack goes down to nothing.
    EXPECT_EQ(m_vm->GetCallKindStack().GetCount(), 1u);
    EXPECT_EQ(m_vm->GetReturnStack().GetCount(), 0u);
    EXPECT_EQ(m_vm->GetStack().GetDepth(), 0u);
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 1);
}

// plain has the same parameters and body as scene and lacks only the scenario mark, so the refusal
// depends on the mark and not on the shape.
TEST_F(Control, ScenarioJumpRefusesOtherFunctions) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"plain", "関数【 plain 】はシナリオ関数ではないのでジャンプできません"},
        {"missing", "関数【 missing 】は存在しません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunSource(Scenario(c.name)));
        EXPECT_TRUE(Shown(c.message)) << m_recorder.RecordedTexts()[0];
        EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
        EXPECT_EQ(Global(0), 0);
        EXPECT_EQ(Global(1), 0);
        // Every call had been unwound before the refusal.
        EXPECT_EQ(m_vm->GetLocalPageStack().GetCount(), 1u);
        m_vm->Release();
        m_vm = nullptr;
        m_recorder.ClearRecorded();
    }
}

// CALLJUMP passes the 41 on top to the function named by .ojmp, which consumes it. StoreTop then
// finds the 77 below.
TEST_F(Control, CallJumpCallsTheScenarioJumpFunction) {
    const std::string source = R"(
.global int got
.global int sentinel
.function void jumper
    .param int v
    SH_GLOBAL_ASSIGN_LOCAL gl:got lc:v
    RETURN
.function void main
    PUSH 77
    PUSH 41
    CALLJUMP
)" + StoreTop("sentinel") + "RETURN\n.main main\n";
    ASSERT_TRUE(RunSource(source + ".ojmp jumper\n"));
    EXPECT_EQ(Global(0), 41);
    EXPECT_EQ(Global(1), 77);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    m_vm->Release();
    m_vm = nullptr;

    // A negative scenario-jump function leaves the stack as it was.
    testsupport::VxbImage image;
    // The same source without the .ojmp line is assembled into an image first, so that the
    // function number can be set by hand before the file is built.
    vmtest::Assemble(source, &image);
    image.scenarioJump = -1;
    ASSERT_TRUE(Start(testsupport::CVxbWriter::Build(image)));
    m_globalPage = m_vm->GetGlobalPageNumber();
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(Global(0), 0);
    // Nothing consumed the 41, so it is still on top and StoreTop stores it rather than 77.
    EXPECT_EQ(Global(1), 41);
}

using vmtest::ErrorCase;

// Each code runs in a script with one empty string table, two files and main as its only function.
// Table 4 and page 99 therefore name nothing, while EOF 1 names the second file, counted from 0.
// CharOfAnIntSlot hands C_ASSIGN the global page where a string's page is expected.
const ErrorCase kControlErrors[] = {
    {"NoSwitchTable", "PUSH 1\nCMD_SWITCH 4", "無効なswitchテーブルです。命令コード【 CMD_SWITCH 】"},
    {"NoStringSwitchTable", "S_PUSH \"a\"\nCMD_STRSWITCH 4",
     "無効なswitchテーブルです。命令コード【 CMD_STRSWITCH 】"},
    {"StringSwitchOfNoPage", "PUSH 99\nCMD_STRSWITCH sw:t",
     "ページの取得に失敗：命令コード【 CMD_STRSWITCH】"},
    {"ScenarioJumpOfNoPage", "PUSH 99\nCMD_SJUMP", "ページの取得に失敗１：命令コード【 CMD_SJUMP 】"},
    {"CallJumpToNoFunction", "PUSH 1\nCALLJUMP", "存在しない関数番号40：命令コード【 ONJUMP 】"},
    {"MessageFunctionMissing", "MSG 0", "存在しない関数番号41：命令コード【 CallMessage 】"},
    {"FellIntoAFunction", "FUNC fn:main", "main関数の中に処理が突入しました。"},
    {"RanPastAFunction", "ENDFUNC fn:main", "【 main 】関数の終端に到達しました"},
    {"RanPastAFile", "EOF 1", "b.jafファイルの終端に処理が到達しました"},
    {"CharOfNoPage", "PUSH 99\nPUSH 0\nC_REF", "ページエラー：命令コード【 C_REF 】"},
    {"CharOfAnIntSlot", "PUSHGLOBALPAGE\nPUSH 0\nPUSH 65\nC_ASSIGN",
     "ページエラー：命令コード【 C_ASSIGN 】"},
};

class ControlError : public VmFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ControlError, HaltsWithItsText) {
    testsupport::VxbImage image;
    vmtest::Assemble(std::string(R"(
.switch t string
.endswitch
.file "a.jaf"
.file "b.jaf"
.function void main
)") + GetParam().code + "\nRETURN\n.main main\n",
                     &image);
    // Function 0 is the only one, so 40 and 41 name none. Unlike a negative number, which CALLJUMP
    // passes over, these halt the machine, but only in the cases that run CALLJUMP or MSG.
    image.scenarioJump = 40;
    image.messageFunction = 41;
    ASSERT_TRUE(Start(testsupport::CVxbWriter::Build(image)));
    ASSERT_TRUE(m_vm->Run());
    // The next check prints the first text when it fails, so the test has to stop here if there is
    // none.
    ASSERT_FALSE(m_recorder.RecordedTexts().empty());
    EXPECT_TRUE(Shown(GetParam().message)) << m_recorder.RecordedTexts()[0];
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ControlError, ::testing::ValuesIn(kControlErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Markers that name nothing are passed over.
TEST_F(Control, MarkersOfUnknownNumbersArePassedOver) {
    // The counterpart of the marker cases in kControlErrors: there the numbers exist and the
    // machine halts. Here EOF 1 is passed over because the only file has number 0.
    ASSERT_TRUE(RunSource(R"(
.global int reached
.file "a.jaf"
.function void main
    FUNC 999
    ENDFUNC -1
    EOF 1
    SH_GLOBAL_ASSIGN_IMM gl:reached 1
    RETURN
.main main
)"));
    EXPECT_EQ(Global(0), 1);
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
}

// Characters of a Shift-JIS string: each case reads or writes one character
// of global `text` and leaves the pushed code in `code`.
struct CharCase {
    const char* name;
    const char* text;
    // Runs with the page of text already on the stack, so it pushes just the index, and for a
    // write the new character, before the instruction.
    const char* code;
    std::int32_t expectedCode;
    const char* expectedText;
};

// Indexes count characters, not bytes: in "aあb" index 2 is b, though it is the fourth byte. A
// two-byte code has its first byte in the low half, so い, stored as 82 A2, reads as 0xA282.
// Writing a character of another width moves the rest of the text: "abc" grows from 3 bytes to 4,
// and "あいう" shrinks from 6 to 5.
const CharCase kChars[] = {
    {"SecondOfThree", "あいう", "PUSH 1\nC_REF", 0xA282, "あいう"},
    {"NegativeIndexGivesTheFirst", "あいう", "PUSH -1\nC_REF", 0xA082, "あいう"},
    {"PastTheEndGivesZero", "あいう", "PUSH 3\nC_REF", 0, "あいう"},
    {"OneByteCharacter", "aあb", "PUSH 2\nC_REF", 'b', "aあb"},
    {"WideIntoOneByte", "abc", "PUSH 0\nPUSH 0xA082\nC_ASSIGN", 0xA082, "あbc"},
    {"NarrowIntoTwoBytes", "あいう", "PUSH 1\nPUSH 0x41\nC_ASSIGN", 0x41, "あAう"},
    {"PastTheEndChangesNothing", "ab", "PUSH 5\nPUSH 0x41\nC_ASSIGN", 0x41, "ab"},
};

class Chars : public Control, public ::testing::WithParamInterface<CharCase> {};

// The global page and the slot of code are pushed before the character instruction runs. Whatever
// it leaves on top is then the value for ASSIGN, so a write must leave the written code there,
// even when the index lies past the end.
TEST_P(Chars, ReadAndWrite) {
    ASSERT_TRUE(RunSource(std::string(R"(
.global int code
.global string text
.gset text ")") + GetParam().text +
                          R"("
.function void main
    PUSHGLOBALPAGE
    PUSH gl:code
    SH_GLOBALREF gl:text
)" + GetParam().code + R"(
    ASSIGN
    POP
    RETURN
.main main
)"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    EXPECT_EQ(Global(0), GetParam().expectedCode);
    EXPECT_EQ(Page(Global(1))->GetText(), common::SJ(GetParam().expectedText));
}

INSTANTIATE_TEST_SUITE_P(ShiftJis, Chars, ::testing::ValuesIn(kChars),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
