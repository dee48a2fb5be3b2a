#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/debug_printf.h"
#include "main_system/debug/log_wnd.h"
#include "main_system/debug/output_log.h"
#include "platform/headless/box_recorder.h"
#include "platform/window/window.h"

namespace {

class DebugTab : public ::testing::Test {
protected:
    void SetUp() override { setenv("VELTORUN_HEADLESS", "1", 1); }
};

}  // namespace

TEST_F(DebugTab, OtherThreadsTextsReachTheDebugTabInOrderAtTheNextPump) {
    dplogviewer::COutputLog log;
    dplogviewer::CLogWnd& debugTab = *log.GetTab(0);
    dplogviewer::CLogWnd& other = *log.GetTab(log.CreateTab("other"));
    dplogviewer::COutputLog::SetInstance(&log);
    platform::dialog::CBoxRecorder recorder;  // keeps stderr quiet

    // The window thread is this one once it pumps.
    platform::window::Message m;
    while (platform::window::PeekMessage(m))
        platform::window::DispatchMessage(m);

    common::DebugPrintf("first\n");
    std::thread worker([] {
        for (int i = 0; i < 3; ++i)
            common::DebugPrintf("worker %d\n", i);
    });
    worker.join();
    // Not yet: the tab belongs to the window thread.
    EXPECT_EQ(debugTab.Lines(), (std::vector<std::string>{"first", ""}));
    while (platform::window::PeekMessage(m))
        platform::window::DispatchMessage(m);
    EXPECT_EQ(debugTab.Lines(), (std::vector<std::string>{"first", "worker 0", "worker 1", "worker 2", ""}));
    EXPECT_TRUE(other.Lines().empty());

    // Without a log viewer the text goes nowhere.
    dplogviewer::COutputLog::SetInstance(nullptr);
    common::DebugPrintf("nowhere");
    EXPECT_EQ(debugTab.Lines().size(), 5u);
}

TEST(LogWnd, SplitsAtLineFeedsKeepingDoubleByteCharactersWhole) {
    dplogviewer::CLogWnd tab;
    // 0x83 0x5C is one character whose second byte is a backslash; 0x82 0x0A
    // would be one too, so the line feed inside it does not split.
    tab.AddText("ab");
    tab.AddText("c\nd\x83\x5C\ne");
    EXPECT_EQ(tab.Lines(), (std::vector<std::string>{"abc", "d\x83\x5C", "e"}));
    tab.AddText(
        "\x82\x0A"
        "f");
    EXPECT_EQ(tab.Lines().back(),
              "e\x82\x0A"
              "f");
}
