#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "script_vm/dialogs/vm_error_dialog.h"
#include "saves_test_support.h"

namespace {

using savetest::SaveFixture;
using usernotice::CVMErrorDialog;

class SystemCall : public SaveFixture {};

// main runs the body and then halts through system.Exit, so that results left
// on the operand stack stay there.
std::string Main(const std::string& body, const std::string& declarations = "") {
    // Declarations go in front of main, so they can hold globals as well as whole functions. No
    // RETURN is needed, since CALLSYS 0 does not come back.
    return declarations + "\n.function void main\n" + body + "\nPUSH 0\nCALLSYS 0\n.main main\n";
}

struct NumberCase {
    const char* name;
    std::int32_t number;
};

class UnknownNumber : public SaveFixture, public ::testing::WithParamInterface<NumberCase> {};

// The assignment after the call must not happen: `after` stays 0, and the exit appended by Main is
// not reached, so no shutdown is requested.
TEST_P(UnknownNumber, StopsTheScriptNamingTheNumber) {
    ASSERT_TRUE(
        RunSource(Main("CALLSYS " + std::to_string(GetParam().number) + "\nSH_GLOBAL_ASSIGN_IMM gl:after 1",
                       ".global int after")));
    EXPECT_TRUE(Shown("【 CALLSYS 】\n番号" + std::to_string(GetParam().number) + "は実装されてません"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_EQ(Global(0), 0);
    EXPECT_EQ(m_main.m_shutdownCalls, 0);
}

// 1, 3 and 4 lie between numbers that other tests call successfully, such as 0 and 5, so a gap in
// the numbering has to be reported too. -1 has to appear in the text with its sign.
INSTANTIATE_TEST_SUITE_P(Numbers, UnknownNumber,
                         ::testing::Values(NumberCase{"One", 1}, NumberCase{"Three", 3},
                                           NumberCase{"Four", 4}, NumberCase{"TwentyNine", 29},
                                           NumberCase{"Negative", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The empty stack shows that the argument 5 was taken. No box appears, so leaving through Exit
// also skips the one that announces the end of main.
TEST_F(SystemCall, ExitAsksForShutdownAndHalts) {
    ASSERT_TRUE(
        RunSource(".global int after\n.function void main\nPUSH 5\nCALLSYS 0\n"
                  "SH_GLOBAL_ASSIGN_IMM gl:after 1\nRETURN\n.main main\n"));
    EXPECT_EQ(m_main.m_shutdownCalls, 1);
    EXPECT_TRUE(m_vm->IsHalted());
    EXPECT_EQ(Global(0), 0);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_TRUE(m_vm->GetStack().IsEmpty());
}

// The script loops for ever by itself; only the pump's answer can end it.
TEST_F(SystemCall, PumpMessagesEndsTheRunWhenThePumpSaysSo) {
    const std::string source = R"(
.global int frames
.function void main
again:
    CALLSYS 20
    PUSHGLOBALPAGE
    PUSH gl:frames
    SH_GLOBALREF gl:frames
    PUSH 1
    ADD
    ASSIGN
    POP
    JUMP again
.main main
)";
    ASSERT_TRUE(StartSource(source));
    m_globalPage = m_vm->GetGlobalPageNumber();
    // The counter already includes the current call when this runs, so calls 1 and 2 give true and
    // call 3 gives false.
    m_main.m_pump = [this] { return m_main.m_pumpCalls < 3; };
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(m_main.m_pumpCalls, 3);
    EXPECT_EQ(Global(0), 2);  // the third pump ended the run before the count
    // A run ended by the pump is stopped, not halted, which keeps it apart from an error or
    // system.Exit.
    EXPECT_FALSE(m_vm->IsHalted());
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_STOPPED);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(SystemCall, ResetTakesEffectAtTheNextPump) {
    ASSERT_TRUE(StartSource(".function void main\nCALLSYS 5\nagain:\nCALLSYS 20\nJUMP again\n.main main\n"));
    // Stays true until a reset has been carried out. CALLSYS 5 itself lets the script go on into
    // the loop, and the first pump after it ends the run; if the reset did not happen, the loop
    // would not end.
    m_main.m_pump = [this] { return m_main.m_resetCalls == 0; };
    ASSERT_TRUE(m_vm->Run());
    EXPECT_EQ(m_main.m_resetCalls, 1);
    EXPECT_EQ(m_main.m_pumpCalls, 1);
    EXPECT_FALSE(m_vm->IsHalted());
    EXPECT_FALSE(m_vm->GetDebuggerRunning());
}

// The text contains %d to show that it is not used as a format string. The string is still on top
// of the stack afterwards, so a script has to drop it itself, with S_POP for instance.
TEST_F(SystemCall, MessageBoxShowsTheTextLiterallyAndHandsItBack) {
    ASSERT_TRUE(RunSource(Main("S_PUSH \"50%d 完了\"\nCALLSYS 7")));
    ASSERT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_EQ(m_recorder.RecordedTexts()[0], "50%d 完了");
    EXPECT_EQ(Text(Top()), "50%d 完了");
}

TEST_F(SystemCall, OkCancelBoxGivesTheAnswer) {
    // Only the first box has an answer queued. The 2 is turned into 0 for the script, and the
    // second box falls back to the recorder's default, which becomes 1.
    m_recorder.QueueAnswer(2);
    ASSERT_TRUE(RunSource(Main("S_PUSH \"もう一度？\"\nCALLSYS 18\nS_PUSH \"よろしいですか\"\nCALLSYS 18")));
    ASSERT_EQ(m_recorder.RecordedTexts().size(), 2u);
    EXPECT_EQ(m_recorder.RecordedTexts()[0], "もう一度？");
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    EXPECT_EQ(cells, (std::vector<std::int32_t>{0, 1}));  // cancelled, then the default OK
}

// 4711 is not the number of a string page, yet no error appears: without debug mode the call does
// not look at its argument. Both cells stay on the stack, as the call consumes nothing. The next
// test gives the same 4711 in debug mode, where it is an error.
TEST_F(SystemCall, OutputOutsideDebugModeLeavesThePageAlone) {
    ASSERT_TRUE(RunSource(Main("PUSH 4711\nCALLSYS 6\nS_PUSH \"trace\"\nCALLSYS 6")));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_TRUE(m_recorder.RecordedDebugTexts().empty());
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], 4711);
    EXPECT_EQ(Text(cells[1]), "trace");
}

TEST_F(SystemCall, OutputInDebugModeWritesTheTextLiterally) {
    // The 42 here and the one in the .keyc line of the script have to agree.
    const auto debugInfo = testsupport::BuildDebugInfoHead(42);
    ASSERT_TRUE(
        Start(vmtest::Assemble(".keyc 42\n" + Main("S_PUSH \"100%s\"\nCALLSYS 6\nPUSH 4711\nCALLSYS 6")),
              &debugInfo));
    ASSERT_TRUE(m_vm->IsDebugMode());
    m_vm->Run();
    ASSERT_FALSE(m_recorder.RecordedDebugTexts().empty());
    // Searched for rather than compared, so other text may stand around it; %s must come through
    // unexpanded.
    EXPECT_NE(m_recorder.RecordedDebugTexts()[0].find("100%s"), std::string::npos);
    EXPECT_TRUE(Shown("ページの取得に失敗１:4711：命令コード【 system.Output 】"));
}

// Read as an unsigned 32-bit number, -5 would be 4294967291, and a wait of that many milliseconds
// lasts about 49 days. The second call checks a short valid time. Both arguments are popped, so
// the stack ends up empty.
TEST_F(SystemCall, SleepWithANegativeTimeReturnsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunSource(Main("PUSH -5\nCALLSYS 21\nPUSH 1\nCALLSYS 21")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_TRUE(m_vm->GetStack().IsEmpty());
}

TEST_F(SystemCall, QuestionsAboutTheGameAndTheScript) {
    m_main.m_time = 123456;
    // The name is stored as Shift-JIS, while Text gives UTF-8, so the check further down compares
    // with the plain literal.
    m_main.m_gameName = platform::text::Utf8ToSjis("試験ゲーム");
    ASSERT_TRUE(
        RunSource(Main("CALLSYS 13\nCALLSYS 14\nCALLSYS 17\nS_PUSH \"helper\"\nCALLSYS 27\n"
                       "S_PUSH \"nothing\"\nCALLSYS 27\nCALLSYS 12",
                       ".function void helper\nRETURN")));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    // One cell for each call in order: time, game name, debug question, existing function, unknown
    // function, save folder. A call that left its argument behind would change this count.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0], 123456);
    EXPECT_EQ(Text(cells[1]), "試験ゲーム");
    EXPECT_EQ(cells[2], 0);  // no debug information
    EXPECT_EQ(cells[3], 1);
    EXPECT_EQ(cells[4], 0);
    // The save folder is made and named without a trailing separator.
    EXPECT_EQ(platform::text::Utf8ToSjis(Text(cells[5])), SaveFolder());
    EXPECT_TRUE(std::filesystem::is_directory(HostSaveFolder()));
}

// A host path as a string operand of the assembler: backslashes escaped.
std::string PathOperand(const std::string& hostPath) {
    std::string operand = "\"";
    // The path is first put into the form the VM uses, and only then are its backslashes doubled;
    // the other way round, any added by the conversion would be left single.
    for (char c : vmtest::SystemPath(hostPath)) {
        operand += c;
        if (c == '\\')
            operand += c;
    }
    return operand + "\"";
}

// A folder gives 0 just as a missing path does, so a script cannot use this call to test for a
// directory.
TEST_F(SystemCall, ExistFileAnswersForFilesOnly) {
    std::filesystem::create_directory(m_folder.Path() / "folder");
    std::ofstream(m_folder.Path() / "file.txt") << "x";
    ASSERT_TRUE(RunSource(Main("S_PUSH " + PathOperand(m_folder.File("file.txt")) + "\nCALLSYS 10\nS_PUSH " +
                               PathOperand(m_folder.File("folder")) + "\nCALLSYS 10\nS_PUSH " +
                               PathOperand(m_folder.File("missing")) + "\nCALLSYS 10")));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    EXPECT_EQ(cells, (std::vector<std::int32_t>{1, 0, 0}));  // file, folder, missing
}

struct AddressCase {
    const char* name;
    const char* address;
    bool opened;
};

class OpenWeb : public SaveFixture, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(OpenWeb, HandsOnlyWebAddressesToTheOpener) {
    ASSERT_TRUE(StartSource(Main("CALLSYS 11")));
    // Counted before the address gets its page, so that an equal count at the end proves that page
    // was released, whether or not the address was opened.
    const std::int32_t pages = m_vm->GetPageManager().GetPageCount();
    // Pushed from the test and not written into the script, so the address does not pass through
    // the assembler's quoting.
    Push(NewString(GetParam().address));
    m_vm->Run();
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    if (GetParam().opened) {
        // The opener receives the address unchanged, with its query and capitals.
        EXPECT_EQ(m_main.m_openedUrls, std::vector<std::string>{GetParam().address});
    } else {
        EXPECT_TRUE(m_main.m_openedUrls.empty());
    }
    EXPECT_TRUE(m_main.m_openedFiles.empty());
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), pages);  // the address was consumed
}

INSTANTIATE_TEST_SUITE_P(Addresses, OpenWeb,
                         ::testing::Values(AddressCase{"Https", "https://example.com/a?b=1&c=2", true},
                                           AddressCase{"CapitalHttp", "HTTP://EXAMPLE.COM/", true},
                                           AddressCase{"File", "file:///etc/passwd", false},
                                           AddressCase{"LocalPath", "Manual\\index.html", false},
                                           AddressCase{"Command", "; rm -rf ~", false},
                                           AddressCase{"Option", "--help https://example.com", false},
                                           AddressCase{"Script", "javascript:alert(1)", false},
                                           AddressCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// shout(text) raises the script error at one place; main calls it twice and
// then raises the same text at a place of its own.
const char* kErrorScript = R"(
.global int done
.function void shout
    .param string text
    SH_LOCALREF lc:text
    CALLSYS 15
    POP
    RETURN
.function void main
    S_PUSH "壊れた"
    CALLFUNC fn:shout
    S_PUSH "壊れた"
    CALLFUNC fn:shout
    S_PUSH "壊れた"
    CALLSYS 15
    POP
    SH_GLOBAL_ASSIGN_IMM gl:done 1
    PUSH 0
    CALLSYS 0
.main main
)";

// The error is raised three times but shown twice. Skip applies to the CALLSYS inside `shout`, not
// to the line that called it, so the second call of `shout` passes silently, while the same text
// raised directly in main is shown.
TEST_F(SystemCall, ErrorSkippedAtOnePlaceIsShownAtAnother) {
    m_recorder.QueueAnswer(CVMErrorDialog::kIdSkip);
    m_recorder.QueueAnswer(CVMErrorDialog::kIdContinue);
    // Left over when skipping works. If the second error were shown after all, this answer would
    // let the script still reach its end, and the count of records would reveal it.
    m_recorder.QueueAnswer(CVMErrorDialog::kIdContinue);
    ASSERT_TRUE(RunSource(kErrorScript));
    const auto records = m_recorder.Records();
    ASSERT_EQ(records.size(), 2u);
    // A result of 0 from rfind with position 0 means that the text starts this way; more may
    // follow it.
    EXPECT_EQ(records[0].text.rfind("壊れた", 0), 0u);
    EXPECT_EQ(records[1].text.rfind("壊れた", 0), 0u);
    EXPECT_EQ(Global(0), 1);
    EXPECT_EQ(m_main.m_shutdownCalls, 1);
}

// No answer is queued, and the recorder's default stops the script at the first error, before
// `done` is set and before the exit.
TEST_F(SystemCall, ErrorStoppedHalts) {
    ASSERT_TRUE(RunSource(kErrorScript));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
    EXPECT_EQ(Global(0), 0);
    EXPECT_EQ(m_main.m_shutdownCalls, 0);
}

TEST_F(SystemCall, ErrorWithoutAPageStops) {
    ASSERT_TRUE(RunSource(Main("PUSH 999\nCALLSYS 15")));
    EXPECT_TRUE(Shown("ページの取得に失敗１:999：命令コード【 system.Error 】"));
    EXPECT_TRUE(m_vm->IsHalted());
}

// ExistFunc takes one argument, so 999 is gone, nothing is pushed in its place, and the 7 pushed
// before it is untouched.
TEST_F(SystemCall, AStringArgumentWithoutAPageStopsNamingTheCall) {
    ASSERT_TRUE(RunSource(Main("PUSH 7\nPUSH 999\nCALLSYS 27")));
    EXPECT_TRUE(Shown("【 system.ExistFunc 】命令\n関数ページの取得に失敗999"));
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    EXPECT_EQ(cells, std::vector<std::int32_t>{7});  // the argument below stays
}

// Each failure of the comment calls, also one already reported while popping
// an argument, ends in the call's own error; nothing is pushed or written.
struct CommentFailure {
    const char* name;
    const char* code;
    const char* earlier;  // the error reported before it, if any
    const char* message;
};

const char* kWriteFailed = "system.ResumeWriteCommentに失敗しました";
const char* kReadFailed = "system.ResumeReadCommentに失敗しました";

// The calls take key, file name and array, pushed in that order. In the element case an int array
// is allocated with one element first, so the array itself is valid and only its element type is
// wrong. With key 999 the missing page is reported while the arguments are popped, and the call
// then adds its own error, which makes two boxes.
const CommentFailure kCommentFailures[] = {
    {"WriteFromNoArray", "S_PUSH \"key\"\nS_PUSH \"slot.sav\"\nPUSH 999\nCALLSYS 22", nullptr, kWriteFailed},
    {"WriteFromAText", "S_PUSH \"key\"\nS_PUSH \"slot.sav\"\nS_PUSH \"text\"\nCALLSYS 22", nullptr,
     kWriteFailed},
    {"WriteFromAnElementThatIsNoText",
     "PUSHGLOBALPAGE\nPUSH gl:nums\nPUSH 1\nPUSH 1\nA_ALLOC\n"
     "S_PUSH \"key\"\nS_PUSH \"slot.sav\"\nSH_GLOBALREF gl:nums\nCALLSYS 22",
     nullptr, kWriteFailed},
    {"WriteWithAKeyWithoutAPage", "PUSH 999\nS_PUSH \"slot.sav\"\nSH_GLOBALREF gl:strs\nCALLSYS 22",
     "【 system.ResumeWriteComment 】命令\n関数ページの取得に失敗999", kWriteFailed},
    {"ReadIntoNoArray", "S_PUSH \"key\"\nS_PUSH \"slot.sav\"\nPUSH 999\nCALLSYS 23", nullptr, kReadFailed},
    {"ReadIntoAText", "S_PUSH \"key\"\nS_PUSH \"slot.sav\"\nS_PUSH \"text\"\nCALLSYS 23", nullptr,
     kReadFailed},
    {"ReadWithAKeyWithoutAPage", "PUSH 999\nS_PUSH \"slot.sav\"\nSH_GLOBALREF gl:strs\nCALLSYS 23",
     "【 system.ResumeReadComment 】命令\n関数ページの取得に失敗999", kReadFailed},
};

class CommentCallFailure : public SaveFixture, public ::testing::WithParamInterface<CommentFailure> {};

// Halting before the exit that Main appends keeps m_shutdownCalls at 0. The empty stack means that
// the arguments were consumed and no result was pushed.
TEST_P(CommentCallFailure, StopsWithTheCallsOwnError) {
    ASSERT_TRUE(RunSource(Main(GetParam().code, ".global array@int nums\n.global array@string strs")));
    const std::vector<std::string> texts = m_recorder.RecordedTexts();
    ASSERT_EQ(texts.size(), GetParam().earlier ? 2u : 1u);
    if (GetParam().earlier) {
        EXPECT_EQ(texts[0].rfind(GetParam().earlier, 0), 0u) << texts[0];
    }
    EXPECT_EQ(texts.back().rfind(GetParam().message, 0), 0u) << texts.back();
    EXPECT_TRUE(m_vm->IsHalted());
    EXPECT_TRUE(m_vm->GetStack().IsEmpty());
    EXPECT_EQ(m_main.m_shutdownCalls, 0);
    // Holds for the read cases too: a failed read must not create the file.
    EXPECT_FALSE(std::filesystem::exists(HostSaveFolder() / "slot.sav"));
}

INSTANTIATE_TEST_SUITE_P(Calls, CommentCallFailure, ::testing::ValuesIn(kCommentFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// main -> outer -> middle -> inner; inner asks for the name of each frame.
TEST_F(SystemCall, FuncStackNameCountsFramesFromTheOutermostCall) {
    const std::string source = R"(
.function void inner
    PUSH 0
    CALLSYS 19
    PUSH 1
    CALLSYS 19
    PUSH 2
    CALLSYS 19
    PUSH 3
    CALLSYS 19
    PUSH 4
    CALLSYS 19
    PUSH -1
    CALLSYS 19
    PUSH 0
    CALLSYS 0
    RETURN
.function void middle
    CALLFUNC fn:inner
    RETURN
.function void outer
    CALLFUNC fn:middle
    RETURN
.function void main
    CALLFUNC fn:outer
    RETURN
.main main
)";
    ASSERT_TRUE(RunSource(source));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    std::vector<std::int32_t> cells;
    m_vm->GetStack().SaveTo(cells);
    ASSERT_EQ(cells.size(), 6u);
    const std::vector<std::string> expected = {"main", "outer", "middle", "inner", "", ""};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Text(cells[i]), expected[i]) << "depth entry " << i;
}

}  // namespace
