/*
 * Checks the file dialog library without a real window: a recorder stands in for the user, either
 * giving a queued answer or accepting the proposed name. Each table row registers a main window or
 * leaves it out, passes the script's arguments through the dispatcher, and compares the result,
 * the path variable and the request that reached the dialog. Rows with unusable input must fail
 * before a dialog is shown. The last two tests cover the range of operations and the dialog class
 * used directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/app.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "platform/dialog/box_recorder.h"
#include "platform/dialog/save_file_dialog.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/filedialog/file_dialog_library.h"
#include "system_libraries/filedialog/save_file_dlg.h"
#include "testing/test_main_system.h"

namespace {

namespace pd = platform::dialog;

// A script's string[]: elements may be missing (null).
class CFilterStringArray : public IVMArray {
public:
    // Takes the texts by value so they can be moved into the wrappers. The element at index
    // missing reads as null; -1 matches no valid index, so nothing is missing.
    explicit CFilterStringArray(std::vector<std::string> items, int missing = -1) {
        for (auto& item : items)
            m_items.emplace_back(std::move(item));
        m_missing = missing;
    }
    int GetElementType() override { return 0; }
    const char* GetStructTypeName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(m_items.size()); }
    int GetRank() override { return 1; }
    int* GetIntAddress(int) override { return nullptr; }
    float* GetFloatAddress(int) override { return nullptr; }
    // The pointer refers to an element of this array and stays valid as long as the array does,
    // because the items don't change after construction.
    IString* GetString(int index) override {
        if (index == m_missing || index < 0 || index >= GetNumof())
            return nullptr;
        return &m_items[static_cast<std::size_t>(index)];
    }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    // The setters and allocation calls refuse, so the filter lists can only be read.
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    bool Alloc(const int*, int) override { return false; }
    bool Realloc(const int*, int) override { return false; }
    bool Free() override { return false; }

private:
    std::vector<common::CStringWrapper> m_items;
    int m_missing = -1;
};

// Supplies just enough of a main window for the library to find an owner for its dialog.
class CMainWindow : public IMainWindow2 {
public:
    // A recognisable value: the test looks for the same number as the owner in the dialog request.
    platform::WindowHandle GetHWND() override { return 0x4242; }
    bool ResetWindowPosition() override { return true; }
    bool IsWindowActive() override { return true; }
    bool UpdateScreen() override { return true; }
    int GetInitialWidth() override { return 640; }
    int GetInitialHeight() override { return 480; }
    int GetWidth() override { return 640; }
    int GetHeight() override { return 480; }
};

// One call with its expected outcome. Result and shown are separate because a dialog can appear
// and the call still fail, as after a cancel or when the chosen path is too long.
struct DialogCase {
    const char* label;
    // 0 opens a file, 1 saves one.
    int op;
    bool mainWindow;
    std::string path;
    // On success path takes the chosen file; on failure it must keep its old text, so pathAfter
    // then equals path.
    std::string title;
    std::string folder;
    std::vector<std::string> names;
    std::vector<std::string> patterns;
    int missingPattern;  // index of a missing pattern element, -1 for none
    int answer;          // queued answer, 0 for none
    bool result;
    bool shown;
    std::string pathAfter;
    std::string shownFolder;  // what the dialog received
};

// Makes texts of an exact length for the rows that sit on either side of a limit.
std::string Long(std::size_t n) {
    return std::string(n, 'a');
}

class FileDialogTest : public testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        // The main system has to exist before the test's own one can be registered with it.
        // Destroying it after each row keeps the services of one row from reaching the next.
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
    }
    void TearDown() override { mainsystem::Destroy(); }

    testsupport::CTestMainSystem m_system;
    CMainWindow m_window;
};

TEST_P(FileDialogTest, AnswersAsTheDialogDid) {
    const DialogCase& c = GetParam();
    // The row decides whether a request for the main window interface succeeds. The entry is the
    // interface pointer, not the address of the concrete class.
    if (c.mainWindow)
        m_system.m_services[mainsystem::kIID_MainWindow2] = static_cast<IMainWindow2*>(&m_window);
    else
        m_system.m_missing.push_back(mainsystem::kIID_MainWindow2);
    // The recorder must be in place, with its answer queued, before the library is called. With no
    // answer queued the dialog accepts the proposed name.
    pd::CBoxRecorder recorder;
    if (c.answer)
        recorder.QueueAnswer(c.answer);
    // path is both input and output: its text is the proposed name, and the library writes the
    // chosen file back into it.
    common::CStringWrapper path(c.path), title(c.title), folder(c.folder);
    CFilterStringArray names(c.names), patterns(c.patterns, c.missingPattern);
    // The argument order is path, title, folder, filter names, filter patterns. Each pointer is
    // cast to its interface before it becomes a plain cell.
    kolm3vm::HLLCell args[5] = {reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&path)),
                                reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&title)),
                                reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&folder)),
                                reinterpret_cast<kolm3vm::HLLCell>(static_cast<IVMArray*>(&names)),
                                reinterpret_cast<kolm3vm::HLLCell>(static_cast<IVMArray*>(&patterns))};
    // 7 is neither true nor false, so a result that was not written is noticed.
    kolm3vm::HLLCell result = 7;
    ASSERT_TRUE(filedialog::HLLDispatch(c.op, args, &result));
    EXPECT_EQ(result, c.result ? 1u : 0u);
    EXPECT_EQ(path.Str(), c.pathAfter);
    const auto records = recorder.Records();
    ASSERT_EQ(records.size(), c.shown ? 1u : 0u);
    // With no dialog shown there is no request of this row to compare; the last one could be that
    // of an earlier row.
    if (!c.shown)
        return;
    const pd::FileDialogRequest request = pd::LastFileDialogRequest();
    EXPECT_EQ(request.owner, 0x4242u);
    EXPECT_EQ(request.title, c.title);
    // The folder arrives without its trailing backslash, so "C:\save\" is compared as "C:\save".
    EXPECT_EQ(request.folder, c.shownFolder);
    EXPECT_EQ(request.name, c.path);
    EXPECT_EQ(request.open, c.op == 0);
    // Only the save mode asks before replacing an existing file.
    EXPECT_EQ(request.overwritePrompt, c.op == 1);
    // Names and patterns reach the dialog joined as pairs by index, which is why lists of
    // different lengths are refused.
    ASSERT_EQ(request.filters.size(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i)
        EXPECT_EQ(request.filters[i], std::make_pair(c.names[i], c.patterns[i]));
}

const std::vector<std::string> kNames = {"Text (*.txt)", "All (*.*)"};
const std::vector<std::string> kPatterns = {"*.txt", "*.*"};

// The rows fix the limits. A folder may have 259 characters, counted without a trailing backslash:
// 259 plus the backslash passes, 260 letters fail. A name may have 511. The filter text may fill
// 1024 bytes with its zeros: 2 x 501 + 10 + 11 + 1 = 1024 passes, one letter more fails. For the
// chosen path, folder and name fit one by one, but 250 + 1 + 300 = 551 characters don't fit
// together, so the dialog appears and the call fails afterwards. An empty folder adds no backslash
// to the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogTest,
    testing::Values(
        DialogCase{"save_ok", 1, true, "a.txt", "T", "C:\\save\\", kNames, kPatterns, -1, 0, true, true,
                   "C:\\save\\a.txt", "C:\\save"},
        DialogCase{"open_ok", 0, true, "a.txt", "", "dir", kNames, kPatterns, -1, 0, true, true, "dir\\a.txt",
                   "dir"},
        DialogCase{"cancel", 1, true, "a.txt", "T", "dir", {}, {}, -1, 2, false, true, "a.txt", "dir"},
        DialogCase{"no_name", 0, true, "", "T", "dir", {}, {}, -1, 0, false, true, "", "dir"},
        DialogCase{"no_main_window", 1, false, "a.txt", "T", "dir", {}, {}, -1, 0, false, false, "a.txt", ""},
        DialogCase{"names_patterns_differ",
                   1,
                   true,
                   "a.txt",
                   "",
                   "",
                   kNames,
                   {"*.txt"},
                   -1,
                   0,
                   false,
                   false,
                   "a.txt",
                   ""},
        DialogCase{"missing_element", 1, true, "a.txt", "", "", kNames, kPatterns, 1, 0, false, false,
                   "a.txt", ""},
        DialogCase{"folder_259",
                   1,
                   true,
                   "a",
                   "",
                   Long(259),
                   {},
                   {},
                   -1,
                   0,
                   true,
                   true,
                   Long(259) + "\\a",
                   Long(259)},
        DialogCase{"folder_260", 1, true, "a", "", Long(260), {}, {}, -1, 0, false, false, "a", ""},
        DialogCase{"folder_260_with_backslash",
                   1,
                   true,
                   "a",
                   "",
                   Long(259) + "\\",
                   {},
                   {},
                   -1,
                   0,
                   true,
                   true,
                   Long(259) + "\\a",
                   Long(259)},
        DialogCase{"name_511", 1, true, Long(511), "", "", {}, {}, -1, 0, true, true, Long(511), ""},
        DialogCase{"name_512", 1, true, Long(512), "", "", {}, {}, -1, 0, false, false, Long(512), ""},
        DialogCase{"chosen_path_too_long",
                   1,
                   true,
                   Long(300),
                   "",
                   Long(250),
                   {},
                   {},
                   -1,
                   0,
                   false,
                   true,
                   Long(300),
                   Long(250)},
        // 2 x (500 + 1) + 2 x (10 + 1) + 1 = 1025 bytes with the zeros.
        DialogCase{"filters_1025",
                   1,
                   true,
                   "a",
                   "",
                   "",
                   {Long(500), Long(500)},
                   {Long(10), Long(10)},
                   -1,
                   0,
                   false,
                   false,
                   "a",
                   ""},
        DialogCase{"filters_1024",
                   1,
                   true,
                   "a",
                   "",
                   "",
                   {Long(500), Long(500)},
                   {Long(9), Long(10)},
                   -1,
                   0,
                   true,
                   true,
                   "a",
                   ""}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.label); });

TEST(FileDialogLibrary, RefusesOpsAboveOne) {
    // The arguments are zero cells, so an operation that is refused must not touch them.
    kolm3vm::HLLCell args[5] = {};
    kolm3vm::HLLCell result = 0;
    EXPECT_FALSE(filedialog::HLLDispatch(2, args, &result));
}

// The log viewer's building blocks: the save mode asks before replacing, and
// the headless answer joins the first folder and the proposed name.
TEST(FileDialogLibrary, SaveDialogBuildingBlocks) {
    pd::CBoxRecorder recorder;
    filedialog::CSaveFileDlg dialog;
    dialog.SetOwner(0x10);
    EXPECT_TRUE(filedialog::AddFilter(dialog, "Text", "*.txt"));
    // The length is given explicitly because the filter holds zero bytes: 4 + 1 + 5 + 1 = 11.
    // Built without it, the string would end after "Text".
    EXPECT_EQ(dialog.GetFilter(), std::string("Text\0*.txt\0", 11));
    EXPECT_TRUE(dialog.SetFolder("F"));
    EXPECT_TRUE(dialog.SetFileName("n.txt"));
    // No answer was queued, so the dialog accepts and there is a chosen name to read.
    ASSERT_TRUE(dialog.Show());
    EXPECT_EQ(dialog.GetFileName(), "F\\n.txt");
    ASSERT_EQ(recorder.Records().size(), 1u);
    // The record holds the full chosen path, the same text that the dialog object returns.
    EXPECT_EQ(recorder.Records()[0].text, "F\\n.txt");
    EXPECT_TRUE(pd::LastFileDialogRequest().overwritePrompt);
}

}  // namespace
