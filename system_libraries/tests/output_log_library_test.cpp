/*
 * Drives the log functions that scripts call, by number through HLLDispatch, and checks their
 * effect in the log viewer's tabs and in the files under LOG in the save root. The helpers wrap
 * arguments into cells, and a tab number got from one call is handed to the next. The main system
 * has to be registered before the viewer is made and to outlive it, since destroying the viewer
 * writes the marked tabs into the save folder that the main system names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "main_system/debug/output_log.h"
#include "foundation/text/string_wrapper.h"
#include "system_libraries/outputlog/output_log_library.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace {

using kolm3vm::HLLCell;

// Going through uint32_t keeps a negative number from filling the upper half of a wider cell: -1
// becomes 0xFFFFFFFF.
HLLCell Cell(int value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}
// Taking IString* converts a wrapper's address to its interface part before the cast. The cell
// only borrows the text, which must live until the call returns.
HLLCell Cell(IString* text) {
    return reinterpret_cast<HLLCell>(text);
}

// Brings the arguments to two cells, and starts the result at 0xDEAD so that a function which
// writes none does not look like a 0 or 1.
int CallOutputLog(int function, std::vector<HLLCell> arguments) {
    arguments.resize(2);
    HLLCell result = 0xDEAD;
    EXPECT_TRUE(outputlog::HLLDispatch(function, arguments.data(), &result)) << function;
    return static_cast<int>(static_cast<std::uint32_t>(result));
}

int CreateTab(const std::string& name) {
    common::CStringWrapper text(name);
    return CallOutputLog(0, {Cell(&text)});
}
void AddTabLine(int tab, const std::string& line) {
    common::CStringWrapper text(line);
    CallOutputLog(1, {Cell(tab), Cell(&text)});
}
int WithName(int function, int tab, const std::string& name) {
    common::CStringWrapper text(name);
    return CallOutputLog(function, {Cell(tab), Cell(&text)});
}

// A missing file reads as an empty string too, so a test for an empty file must also ask whether
// it exists. Binary mode keeps the line ends as stored.
std::string ReadHost(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A log viewer made as the program makes it, with the main system's game
// folder and save root in a temporary folder.
class OutputLogLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        std::filesystem::create_directories(m_folder.Host("game"));
        std::filesystem::create_directories(m_folder.Host("save"));
        m_system.m_gamePath = m_folder.System("game\\");
        m_system.m_saveRoot = m_folder.System("save\\");
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        ASSERT_TRUE(dplogviewer::Create(0));
    }
    void TearDown() override {
        // A test may have destroyed the viewer already, so this can be the second call.
        dplogviewer::Destroy();
        mainsystem::Destroy();
    }
    dplogviewer::COutputLog& Log() { return *dplogviewer::COutputLog::GetInstance(); }

    testsupport::TempFolder m_folder;
    testsupport::CTestMainSystem m_system;
};

TEST_F(OutputLogLibrary, TabsAreMadeWrittenAndClearedByNumber) {
    // Tab 0 is the debug tab.
    ASSERT_EQ(Log().GetTabCount(), 1);
    EXPECT_EQ(Log().GetTab(0)->Name(), "Ouri");
    // The same name twice makes two tabs.
    EXPECT_EQ(CreateTab("script"), 1);
    EXPECT_EQ(CreateTab("script"), 2);
    AddTabLine(1, "a\nb");
    AddTabLine(1, "c");
    // The last line stays open: c joins b, and only a newline starts another line.
    EXPECT_EQ(Log().GetTab(1)->Lines(), (std::vector<std::string>{"a", "bc"}));
    EXPECT_TRUE(Log().GetTab(2)->Lines().empty());

    // A number equal to the tab count, or below 0, names no tab.
    for (int tab : {3, -1}) {
        AddTabLine(tab, "lost");
        CallOutputLog(2, {Cell(tab)});
        EXPECT_EQ(WithName(3, tab, "x.txt"), 0);
        EXPECT_EQ(WithName(4, tab, "x.txt"), 0);
        EXPECT_EQ(CallOutputLog(5, {Cell(tab)}), 0);
    }
    EXPECT_EQ(Log().GetTabCount(), 3);

    CallOutputLog(2, {Cell(1)});
    EXPECT_TRUE(Log().GetTab(1)->Lines().empty());
    EXPECT_EQ(Log().GetTab(1)->LongestLine(), 0u);

    HLLCell result = 0;
    HLLCell arguments[2] = {};
    // Called directly, because CallOutputLog expects the dispatch to succeed and 6 is not a
    // function.
    EXPECT_FALSE(outputlog::HLLDispatch(6, arguments, &result));

    // Without a log viewer nothing is done and the failure values come back.
    dplogviewer::Destroy();
    // Creation fails with -1 here because 0 is a valid tab number.
    EXPECT_EQ(CreateTab("none"), -1);
    AddTabLine(0, "x");
    EXPECT_EQ(WithName(3, 0, "x.txt"), 0);
    EXPECT_EQ(WithName(4, 0, "x.txt"), 0);
    EXPECT_EQ(CallOutputLog(5, {Cell(0)}), 0);
}

TEST_F(OutputLogLibrary, SavesGoIntoTheLogFolderWithWindowsLineEnds) {
    const int tab = CreateTab("script");
    AddTabLine(tab, "one\n\x82\xA0two\n");
    EXPECT_EQ(WithName(3, tab, "first.txt"), 1);
    // Each line gets a line end, and the trailing newline has opened an empty third line, hence
    // two of them at the end.
    EXPECT_EQ(ReadHost(m_folder.Host("save/LOG/first.txt")), "one\r\n\x82\xA0two\r\n\r\n");
    // A tab without lines saves an empty file.
    EXPECT_EQ(WithName(3, CreateTab("empty"), "empty.txt"), 1);
    EXPECT_TRUE(std::filesystem::exists(m_folder.Host("save/LOG/empty.txt")));
    EXPECT_EQ(ReadHost(m_folder.Host("save/LOG/empty.txt")), "");
    // Sub-folders inside LOG are made.
    EXPECT_EQ(WithName(3, tab, "sub\\second.txt"), 1);
    EXPECT_TRUE(std::filesystem::exists(m_folder.Host("save/LOG/sub/second.txt")));

    // Names that would leave the folder are refused, and nothing is written.
    for (const char* name : {"..\\escape.txt", "sub\\..\\..\\escape.txt", "\\abs.txt", "C:\\x.txt", ""}) {
        EXPECT_EQ(WithName(3, tab, name), 0) << name;
        EXPECT_EQ(WithName(4, tab, name), 0) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("save/escape.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("escape.txt")));
    // A refused name must not leave the tab marked for saving on close.
    EXPECT_FALSE(Log().GetTab(tab)->m_saveOnClose);

    // A link out of the LOG folder does not take the save elsewhere.
    std::filesystem::create_directories(m_folder.Host("outside"));
    std::filesystem::create_directory_symlink(m_folder.Host("outside"), m_folder.Host("save/LOG/link"));
    // The name itself holds no step upward, so the refusal has to come from where the link leads.
    EXPECT_EQ(WithName(3, tab, "link\\x.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("outside/x.txt")));
}

TEST_F(OutputLogLibrary, MarkedTabsAreSavedWhenTheLogViewerGoes) {
    const int kept = CreateTab("kept");
    const int unmarked = CreateTab("unmarked");
    AddTabLine(kept, "line 1\nline 2");
    AddTabLine(unmarked, "no");
    EXPECT_EQ(WithName(4, kept, "kept.txt"), 1);
    EXPECT_EQ(WithName(4, unmarked, "unmarked.txt"), 1);
    // Function 5 takes the mark back, so Destroy skips this tab.
    EXPECT_EQ(CallOutputLog(5, {Cell(unmarked)}), 1);
    // Text added after the mark is in the file.
    AddTabLine(kept, "\nline 3");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("save/LOG/kept.txt")));

    dplogviewer::Destroy();
    EXPECT_EQ(ReadHost(m_folder.Host("save/LOG/kept.txt")), "line 1\r\nline 2\r\nline 3\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Host("save/LOG/unmarked.txt")));
}

}  // namespace
