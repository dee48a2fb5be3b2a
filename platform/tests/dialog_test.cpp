/*
 * Runs dialogs, message boxes and choosers headless, where queued answers stand in for a person
 * and each box shown leaves a line on standard error. A test queues input on a recorder, opens the
 * dialog, and then checks the result, the printed line and the record. Dialog procedures are plain
 * functions, so they pass what they saw to the test through file-level globals, which have to be
 * reset between runs. Answers must be queued before the call that shows the dialog, since that
 * call returns only when the dialog is over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialog/dialog_window.h"
#include "platform/dialog/folder_dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/modal_dialog.h"
#include "platform/dialog/save_file_dialog.h"
#include "platform/headless/box_recorder.h"
#include "platform/headless/debug_output.h"
#include "platform/headless/headless.h"
#include "platform/text/sjis.h"

using namespace platform::dialog;
using platform::WindowHandle;

namespace {

// Sets headless mode before each test, so no test opens a real window or waits for input.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override { setenv("VELTORUN_HEADLESS", "1", 1); }
};

// With nothing queued on the active recorder, such a box answers OK.
int AskOkCancel(const char* text) {
    MessageBoxRequest request;
    request.text = text;
    request.okCancel = true;
    return ShowMessageBox(request);
}

// A procedure that never ends its dialog and notes every message it gets.
std::vector<std::string> g_messages;
// Kept so the test can use the handle after the dialog has returned.
WindowHandle g_handle = 0;
// Returns 0 for every message, close included, so the dialog's own default handling decides what
// follows. The text and the list item set at initialisation show up later in the headless line.
std::intptr_t Stubborn(WindowHandle dialog, DialogMessage message, std::uintptr_t first, std::intptr_t) {
    g_handle = dialog;
    switch (message) {
        case DialogMessage::kInitDialog:
            g_messages.push_back("init");
            SetItemText(dialog, 10, platform::text::Utf8ToSjis("一\r\n二"));
            AddListItem(dialog, 11, "x");
            break;
        case DialogMessage::kActivate:
            g_messages.push_back("activate");
            break;
        case DialogMessage::kCommand:
            g_messages.push_back("command " + std::to_string(first));
            break;
        case DialogMessage::kClose:
            g_messages.push_back("close");
            break;
        default:
            g_messages.push_back("other");
    }
    return 0;
}

}  // namespace

TEST_F(Dialog, HeadlessLineEscapesLineFeedsAndConvertsToUtf8) {
    // The final line feed of the text is escaped too; the real one at the end belongs to the
    // output line.
    EXPECT_EQ(HeadlessLine("[box] ", platform::text::Utf8ToSjis("一行目\n二行目\n")),
              "[box] 一行目\\n二行目\\n");
    testing::internal::CaptureStderr();
    WriteDebugOutput(platform::text::Utf8ToSjis("表示\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[debug] 表示\\n\n");
}

TEST_F(Dialog, NestedRecordersKeepTheirOwnAnswersAndRecords) {
    CBoxRecorder outer;
    outer.QueueAnswer(kBoxCancel);
    {
        CBoxRecorder inner;
        // The inner recorder's queue is empty, so the default OK answers, although the outer one
        // holds a Cancel.
        EXPECT_EQ(AskOkCancel("inner"), kBoxOk);  // the outer queue is not touched
        WriteDebugOutput("dbg");
        EXPECT_EQ(inner.RecordedTexts(), std::vector<std::string>{"inner"});
        EXPECT_EQ(inner.RecordedDebugTexts(), std::vector<std::string>{"dbg"});
    }
    // The inner recorder is gone and the outer is active again with its queued Cancel unspent. The
    // debug text written inside must not appear in its records.
    EXPECT_EQ(AskOkCancel("outer"), kBoxCancel);
    EXPECT_EQ(outer.RecordedTexts(), std::vector<std::string>{"outer"});
    EXPECT_TRUE(outer.RecordedDebugTexts().empty());
}

TEST_F(Dialog, DialogThatNeverEndsStillReturnsWithoutBlocking) {
    DialogTemplate t;
    t.caption = "T";
    t.width = 100;
    t.height = 50;
    ControlTemplate ok{20, ControlKind::kPushButton, "OK", 0, 0, 10, 10};
    ok.defaultButton = true;
    t.controls = {{10, ControlKind::kEdit, "", 0, 0, 10, 10},
                  {11, ControlKind::kListBox, "", 0, 0, 10, 10},
                  ok,
                  {21, ControlKind::kPushButton, "Off", 0, 0, 10, 10}};
    CBoxRecorder recorder;
    recorder.QueueAnswer(99);  // no such control: sent as a command
    recorder.QueueAnswer(10);  // an edit sends nothing
    recorder.QueueAnswer(kAnswerClose);
    g_messages.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunModal(t, 0x42, &Stubborn, 7), 0);
    // The line joins the edit's text and the list's item with escaped line feeds. The carriage
    // return is dropped and the buttons' captions are left out.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[box] 一\\n二\\nx\n");
    // Queued answers, then the default button, then the close box (each close
    // unanswered turns into Cancel), then it ends with 0.
    EXPECT_EQ(g_messages, (std::vector<std::string>{"init", "activate", "command 99", "close", "command 2",
                                                    "command 20", "close", "command 2"}));
    // The handle names nothing once the dialog has returned.
    EXPECT_FALSE(SetItemText(g_handle, 10, "late"));
    EXPECT_FALSE(EndDialog(g_handle, 1));
    const auto records = recorder.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].owner, 0x42u);
    EXPECT_EQ(records[0].caption, "T");
}

namespace {

// The folder chooser without a person: the initial folder, a queued path,
// or Cancel, each after its one "[box] " line.
TEST_F(Dialog, FolderChooserAnswersWithTheInitialFolderAQueuedPathOrCancel) {
    CBoxRecorder recorder;
    FolderDialogRequest request;
    request.title = "Folder";
    request.initialFolder = "C:\\game\\LOG";
    std::string chosen;
    testing::internal::CaptureStderr();
    // With no path queued, a non-empty initial folder is accepted as the choice.
    EXPECT_TRUE(ShowFolderDialog(request, chosen));
    EXPECT_EQ(chosen, "C:\\game\\LOG");

    // A queued path wins over the initial folder, yet the printed line still shows the folder that
    // was proposed.
    recorder.QueuePath("D:\\other");
    EXPECT_TRUE(ShowFolderDialog(request, chosen));
    EXPECT_EQ(chosen, "D:\\other");

    // With neither a folder nor a queued path the chooser cancels, and a cancel must leave the
    // caller's string untouched.
    request.initialFolder.clear();
    chosen = "kept";
    EXPECT_FALSE(ShowFolderDialog(request, chosen));
    EXPECT_EQ(chosen, "kept");
    const std::string lines = testing::internal::GetCapturedStderr();
    // Title and folder are joined by an escaped line feed; with an empty folder the title stands
    // alone.
    EXPECT_EQ(lines, "[box] Folder\\nC:\\game\\LOG\n[box] Folder\\nC:\\game\\LOG\n[box] Folder\n");
    ASSERT_EQ(recorder.Records().size(), 3u);
    EXPECT_EQ(recorder.Records()[2].answer, kBoxCancel);

    // The save-file dialog takes a queued path as the chosen name too.
    recorder.QueuePath("C:\\game\\shot.bmp");
    SaveFileRequest save;
    save.path = "C:\\game\\proposed.bmp";
    testing::internal::CaptureStderr();
    // The request's path is both input and output: the proposed name is printed, then replaced by
    // the chosen one.
    EXPECT_TRUE(ShowSaveFileDialog(save));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[box] C:\\game\\proposed.bmp\n");
    EXPECT_EQ(save.path, "C:\\game\\shot.bmp");
}

}  // namespace

namespace {

// A dialog with a sorted combo box (id 20) and an editable edit (id 21):
// the procedure runs the combo operations at initialisation, writes what it
// saw, and reads the typed texts when OK comes.
std::vector<std::string> g_combo;
std::string g_typed[2];
// Returns 1 once initialisation is done. Control 11 is a plain list box, there to show that combo
// calls refuse it.
std::intptr_t ComboProc(WindowHandle dialog, DialogMessage message, std::uintptr_t first, std::intptr_t) {
    if (message == DialogMessage::kInitDialog) {
        // Added out of order to show the sorting: case is ignored and equal names keep the order
        // they were added in, giving Alpha, alpha, beta, gamma.
        for (const char* item : {"beta", "Alpha", "gamma", "alpha"})
            ComboAddString(dialog, 20, item);
        ComboInsertString(dialog, 20, 0, "zeta");  // at a place, not sorted
        g_combo.clear();
        for (int i = 0; i < ComboGetCount(dialog, 20); ++i) {
            std::string text;
            ComboGetItemText(dialog, 20, i, text);
            g_combo.push_back(text);
        }
        // With zeta in front, "AL" matches Alpha at 1 whatever the case, and the search after item
        // 1 finds alpha at 2. "ta" gives -1, though beta contains it.
        g_combo.push_back(std::to_string(ComboFindString(dialog, 20, -1, "AL")));   // the first beginning with it
        g_combo.push_back(std::to_string(ComboFindString(dialog, 20, 1, "al")));    // after item 1
        g_combo.push_back(std::to_string(ComboFindString(dialog, 20, -1, "ta")));   // begins, not contains
        // Deleting returns how many items remain, here 5 - 1 = 4; an index past the end gives -1.
        g_combo.push_back(std::to_string(ComboDeleteString(dialog, 20, 0)));
        g_combo.push_back(std::to_string(ComboDeleteString(dialog, 20, 9)));
        g_combo.push_back(std::to_string(ComboAddString(dialog, 11, "x")));  // no combo box
        return 1;
    }
    // The control id sits in the low 16 bits. The texts are read here because the typed answers
    // have been applied by the time OK arrives.
    if (message == DialogMessage::kCommand && (first & 0xFFFF) == kCommandOk) {
        g_typed[0] = GetItemText(dialog, 20);
        g_typed[1] = GetItemText(dialog, 21);
        EndDialog(dialog, 7);
    }
    return 0;
}

}  // namespace

TEST_F(Dialog, ComboBoxListAndTypedAnswers) {
    DialogTemplate t;
    ControlTemplate combo;
    combo.id = 20;
    combo.kind = ControlKind::kListBox;
    combo.dropDown = true;
    combo.sorted = true;
    ControlTemplate edit;
    edit.id = 21;
    edit.kind = ControlKind::kEdit;
    edit.editable = true;
    edit.text = "old";
    ControlTemplate list;
    list.id = 11;
    list.kind = ControlKind::kListBox;
    t.controls = {combo, edit, list};
    CBoxRecorder recorder;
    // Typed texts are queued by control id, apart from the answers, and reach their controls
    // before the queued OK is sent.
    recorder.QueueTypedText(20, "gam");
    recorder.QueueTypedText(21, "new");
    recorder.QueueTypedText(11, "ignored");  // a plain list box takes no typing
    recorder.QueueAnswer(kCommandOk);
    EXPECT_EQ(RunModal(t, 0, &ComboProc, 0), 7);
    // First the five items in list order, then the results of the three searches, the two
    // deletions and the refused add.
    EXPECT_EQ(g_combo, (std::vector<std::string>{"zeta", "Alpha", "alpha", "beta", "gamma", "1", "2", "-1", "4",
                                                 "-1", "-1"}));
    EXPECT_EQ(g_typed[0], "gam");
    EXPECT_EQ(g_typed[1], "new");
    // Typed text does not count as an answer, and the one queued answer has been used.
    EXPECT_EQ(recorder.QueuedAnswers(), 0u);
}

namespace {

// How a dialog places itself while it starts, and what a view on the screen
// then reads as its placement.
struct PlacementCase {
    const char* what;
    // Applied in order during initialisation, so the last one decides.
    std::vector<PixelRect> dialogMoves;
    bool movesAControl;
    bool placed;
    // Stays all zero when the dialog was not placed, which is also what the record then holds.
    PixelRect expected;
};
// Points at the case being run, since the procedure has no other way to learn it.
const PlacementCase* g_placement = nullptr;
bool g_seenPlaced = false;
PixelRect g_seenRect;

// Moves happen at initialisation and the reading at activation, so what is read is the state after
// all the moves.
std::intptr_t PlacingProc(WindowHandle dialog, DialogMessage message, std::uintptr_t, std::intptr_t) {
    if (message == DialogMessage::kInitDialog) {
        for (const PixelRect& rect : g_placement->dialogMoves)
            MoveDialog(dialog, rect);
        if (g_placement->movesAControl)
            MoveItem(dialog, 5, {2, 2, 100, 20});
    } else if (message == DialogMessage::kActivate) {
        // What the desktop's view reads, through the interface it is given.
        const IRunningDialog* running = CDialogWindow::FromHandle(dialog);
        // Cleared first, so a dialog without a placement cannot leave the previous case's
        // rectangle behind.
        g_seenRect = {};
        g_seenPlaced = running && running->Placement(g_seenRect);
    }
    return 0;
}

}  // namespace

TEST_F(Dialog, PlacementGivenWhileStartingReachesTheViewAndTheRecord) {
    DialogTemplate t;
    t.width = 80;
    t.height = 12;
    t.controls = {{5, ControlKind::kEdit, "", 1, 1, 68, 10}};
    // The second case moves a control alone, which must not count as placing the dialog.
    const std::vector<PlacementCase> cases = {
        {"never placed: the view centres it", {}, false, false, {}},
        {"only a control placed", {}, true, false, {}},
        {"placed at the mouse minus (80, 12)", {{220, 188, 160, 24}}, true, true, {220, 188, 160, 24}},
        {"placed twice: the last place", {{0, 0, 10, 10}, {-40, 5, 160, 24}}, false, true, {-40, 5, 160, 24}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_placement = &c;
        // Starts as the opposite of the expected value, so the check fails if the activation
        // message never comes.
        g_seenPlaced = !c.placed;
        CBoxRecorder recorder;
        recorder.QueueAnswer(kCommandCancel);
        RunModal(t, 0, &PlacingProc, 0);
        EXPECT_EQ(g_seenPlaced, c.placed);
        if (c.placed) {
            EXPECT_EQ(g_seenRect, c.expected);
        }
        const auto records = recorder.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].placed, c.placed);
        // Checked for unplaced dialogs as well, whose record must hold zeros.
        EXPECT_EQ((PixelRect{records[0].x, records[0].y, records[0].width, records[0].height}), c.expected);
    }
    // The cases are local to this test, so the pointer must not outlast them.
    g_placement = nullptr;
}
