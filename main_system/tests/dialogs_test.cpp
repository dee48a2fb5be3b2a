/*
 * Runs the two dialogs without a screen and checks what they answer, show and copy. A test queues
 * control ids as clicks, calls DoModal, then reads the return value, the dialog's flags, the
 * recorded boxes and the clipboard. Clicks have to be queued before DoModal, because that call
 * returns with the dialog already ended. With an empty queue the default button answers, so a test
 * that queues nothing still finishes. The last test is disabled by default and works on a real
 * window instead.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "main_system/services/open_web_dlg.h"
#include "foundation/text/sjis_literal.h"
#include "script_vm/dialogs/vm_error_dialog.h"
#include "platform/headless/box_recorder.h"
#include "platform/system/clipboard.h"

using platform::dialog::BoxRecord;
using platform::dialog::CBoxRecorder;
using platform::dialog::ControlRecord;
using usernotice::COpenWebDlg;
using usernotice::CVMErrorDialog;

namespace {

class Dialogs : public ::testing::Test {
protected:
    // The clipboard is emptied first, so text found there later was put there by the test's own
    // dialog.
    void SetUp() override {
        setenv("VELTORUN_HEADLESS", "1", 1);
        platform::system::SetClipboardText("");
    }

    // The returned reference points into the record passed in, so that record has to outlive its
    // use.
    static const ControlRecord& Control(const BoxRecord& record, int id) {
        auto it = std::find_if(record.controls.begin(), record.controls.end(),
                               [id](const ControlRecord& c) { return c.id == id; });
        EXPECT_NE(it, record.controls.end()) << id;
        return *it;
    }

    CBoxRecorder m_recorder;
    // Texts go into the dialogs through common::SJ. Recorded captions and control texts are
    // compared with plain literals, while clipboard text is compared in its common::SJ form.
    const std::string m_message = common::SJ("配列の範囲外です\n添字 = 5");
    const std::vector<std::string> m_stack = {common::SJ("main"), common::SJ("タイトル画面"),
                                              common::SJ("CMenu@Open")};
};

}  // namespace

TEST_F(Dialogs, ErrorDialogAnswersByTheButtonThatEndsIt) {
    constexpr std::intptr_t kClose = platform::dialog::kAnswerClose;
    // The clicks are played in order. A result of 1 means continue, and 0 means stop or any way of
    // closing; skip is the expected GetSkipFlag afterwards.
    struct Case {
        const char* name;
        std::vector<std::intptr_t> clicks;
        bool canContinue;
        std::intptr_t result;
        bool skip;
    };
    // The check box toggles, so two clicks leave it clear. Its state counts only when Continue
    // ends the dialog: ticking it and then pressing Stop gives 0 and false. In the last case the
    // disabled Continue does nothing, the queue runs dry and the default button gives 0.
    const Case cases[] = {
        {"nothing queued: the default button stops", {}, true, 0, false},
        {"continue unchecked", {CVMErrorDialog::kIdContinue}, true, 1, false},
        {"continue with skip ticked", {CVMErrorDialog::kIdSkip, CVMErrorDialog::kIdContinue}, true, 1, true},
        {"skip ticked twice",
         {CVMErrorDialog::kIdSkip, CVMErrorDialog::kIdSkip, CVMErrorDialog::kIdContinue},
         true,
         1,
         false},
        {"stop ignores the check box", {CVMErrorDialog::kIdSkip, CVMErrorDialog::kIdStop}, true, 0, false},
        {"title-bar close", {kClose}, true, 0, false},
        {"escape", {platform::dialog::kCommandCancel}, true, 0, false},
        {"continue disabled: click ignored",
         {CVMErrorDialog::kIdSkip, CVMErrorDialog::kIdContinue},
         false,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.ClearRecorded();
        for (std::intptr_t click : c.clicks)
            m_recorder.QueueAnswer(click);
        CVMErrorDialog dialog(m_message, m_stack, c.canContinue);
        EXPECT_EQ(dialog.DoModal(platform::kNoWindow), c.result);
        EXPECT_EQ(dialog.GetSkipFlag(), c.skip);
        // An empty queue shows that the dialog consumed the whole click list, even a click on a
        // disabled button, so nothing spills into the next case.
        EXPECT_EQ(m_recorder.QueuedAnswers(), 0u);
    }
}

TEST_F(Dialogs, ErrorDialogShowsMessageCallStackAndItsControls) {
    // The capture has to start before DoModal, since the headless box writes its line to stderr
    // while it is shown.
    testing::internal::CaptureStderr();
    CVMErrorDialog dialog(m_message, m_stack, false);
    // The owner 0x77 is an arbitrary handle that is looked for again in the record. No click is
    // queued, so the default button answers 0.
    EXPECT_EQ(dialog.DoModal(0x77), 0);
    // The line joins the message and the stack entries with newlines, and writes each newline as a
    // backslash and an n, so one box stays on one line of output.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[box] 配列の範囲外です\\n添字 = 5\\nmain\\nタイトル画面\\nCMenu@Open\n");

    const auto records = m_recorder.Records();
    // This assertion ends the test on a wrong count, because records[0] is read right after it.
    ASSERT_EQ(records.size(), 1u);
    const BoxRecord& r = records[0];
    EXPECT_EQ(r.kind, BoxRecord::Kind::kDialog);
    EXPECT_EQ(r.owner, 0x77u);
    EXPECT_EQ(r.caption, "Kolm3VMｴﾗｰ");
    // The message control gets "\r\n" for the "\n" in the message, unlike the stderr line above.
    EXPECT_EQ(Control(r, CVMErrorDialog::kIdMessage).text, "配列の範囲外です\r\n添字 = 5");
    EXPECT_EQ(Control(r, CVMErrorDialog::kIdCallStack).items,
              (std::vector<std::string>{"main", "タイトル画面", "CMenu@Open"}));
    EXPECT_FALSE(Control(r, CVMErrorDialog::kIdContinue).enabled);
    EXPECT_TRUE(Control(r, CVMErrorDialog::kIdStop).enabled);
    EXPECT_EQ(Control(r, CVMErrorDialog::kIdSkip).text, "次回以降このｴﾗｰはｽｷｯﾌﾟする");
    EXPECT_EQ(Control(r, CVMErrorDialog::kIdCopy).text, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ");
    // The focus is on Stop, in keeping with the default answer of 0.
    EXPECT_EQ(r.focusId, CVMErrorDialog::kIdStop);
}

TEST_F(Dialogs, ErrorDialogCopyPutsMessageAndStackOnTheClipboardAndStaysOpen) {
    m_recorder.QueueAnswer(CVMErrorDialog::kIdCopy);
    m_recorder.QueueAnswer(CVMErrorDialog::kIdContinue);
    CVMErrorDialog dialog(m_message, m_stack, true);
    // Continue still answers after the copy: the copy left the dialog open.
    EXPECT_EQ(dialog.DoModal(platform::kNoWindow), 1);
    // The copied text is the message, a blank line, a heading and then one stack entry per line,
    // with a newline after the last one too.
    EXPECT_EQ(platform::system::GetClipboardText(),
              m_message + common::SJ("\n\n関数呼び出しスタック:\nmain\nタイトル画面\nCMenu@Open\n"));
}

TEST_F(Dialogs, OpenWebDialogAnswersAndCopiesTheAddress) {
    constexpr std::intptr_t kClose = platform::dialog::kAnswerClose;
    struct Case {
        const char* name;
        std::vector<std::intptr_t> clicks;
        std::intptr_t result;
    };
    // The value 1 comes from the dialog's own OK id or from the default button. The platform's
    // general OK id gives 0, so the two ids must not be swapped.
    const Case cases[] = {
        {"nothing queued: the default button confirms", {}, 1},
        {"OK", {COpenWebDlg::kIdOk}, 1},
        {"cancel", {COpenWebDlg::kIdCancel}, 0},
        {"platform OK id", {platform::dialog::kCommandOk}, 0},
        {"escape", {platform::dialog::kCommandCancel}, 0},
        {"title-bar close", {kClose}, 0},
        {"copy stays open", {COpenWebDlg::kIdCopy, COpenWebDlg::kIdCancel}, 0},
    };
    const std::string address = "https://example.com/manual?a=1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.ClearRecorded();
        for (std::intptr_t click : c.clicks)
            m_recorder.QueueAnswer(click);
        COpenWebDlg dialog(common::SJ("インターネット接続確認"), address,
                           common::SJ("インターネットに接続します。よろしいですか？"));
        EXPECT_EQ(dialog.DoModal(platform::kNoWindow), c.result);
    }
    // Only the last case clicks Copy, and the Cancel that follows it leaves the copied address in
    // place.
    EXPECT_EQ(platform::system::GetClipboardText(), address);

    // The records are cleared at the start of each case, so index 0 is the box of the last case.
    const BoxRecord r = m_recorder.Records().at(0);
    EXPECT_EQ(r.caption, "インターネット接続確認");
    EXPECT_EQ(Control(r, COpenWebDlg::kIdMainText).text, address);
    EXPECT_EQ(Control(r, COpenWebDlg::kIdNote).text, "インターネットに接続します。よろしいですか？");
    EXPECT_EQ(r.text, address + "\nインターネットに接続します。よろしいですか？");
}

TEST_F(Dialogs, MessagesWithoutADialogObjectAnswerZero) {
    using platform::dialog::DialogMessage;
    // The handle belongs to no dialog created here, so the procedure has to answer 0 without an
    // object behind it, for a button command and for the initial message alike.
    EXPECT_EQ(usernotice::CDialog::DialogProc(0x1234, DialogMessage::kCommand, CVMErrorDialog::kIdStop, 0),
              0);
    EXPECT_EQ(usernotice::CDialog::DialogProc(0x1234, DialogMessage::kInitDialog, 0, 0), 0);
}

// Shows the real error dialog on a display and saves a screenshot, then
// drives it with real clicks. By hand only, on an X display with xdotool and
// ImageMagick's import:
//   VELTORUN_HEADLESS= VELTORUN_DIALOG_SHOT=/tmp/shot.png xvfb-run -a build/bin/main_system_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*RealWindow*'
TEST(DialogsByHand, DISABLED_RealWindowScreenshotAndClicks) {
    const char* shot = std::getenv("VELTORUN_DIALOG_SHOT");
    if (!shot || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs DISPLAY and VELTORUN_DIALOG_SHOT";
    unsetenv("VELTORUN_HEADLESS");
    // The pause gives the window time to appear, as the command starts before DoModal does. The
    // steps are joined with &&, so one failing step makes the whole status non-zero. The first
    // click, at (20, 229) within the window, hits the check box, and the second, at (336, 264),
    // hits Continue.
    const std::string command = std::string("sleep 2 && import -window root ") + shot +
                                // Window centred on the 1280x1024 screen of xvfb-run: 460x289 pixels.
                                " && W=$(xdotool search --name 'Kolm3VM') && xdotool getwindowname $W >&2"
                                " && eval $(xdotool getwindowgeometry --shell $W)"
                                " && xdotool mousemove $((X+20)) $((Y+229)) click 1 && sleep 0.5"
                                " && xdotool mousemove $((X+336)) $((Y+264)) click 1";
    // The clicks need a thread of their own, because DoModal holds this one until the dialog ends.
    std::thread driver([command] { EXPECT_EQ(std::system(command.c_str()), 0); });
    CVMErrorDialog dialog(common::SJ("配列の範囲外です\n添字 = 5"),
                          {common::SJ("main"), common::SJ("タイトル画面"), common::SJ("CMenu@Open")}, true);
    const std::intptr_t result = dialog.DoModal(platform::kNoWindow);
    // The thread has to be joined before it goes out of scope, since destroying a joinable
    // std::thread terminates the program.
    driver.join();
    EXPECT_EQ(result, 1);               // "続行" clicked
    EXPECT_TRUE(dialog.GetSkipFlag());  // after the check box was clicked
}
