// The log viewer tool end to end: the real program, headless and in debug
// mode, runs a game made here that writes lines to the debug output and then
// only pumps messages, drawing nothing. The scripted player counts the
// window thread's idle passes as the game's frames, reads the game's debug
// menu, opens the log viewer from it and captures the viewer's first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/tool_game.h"
#include "testing/vxb_writer.h"

namespace {

// Two lines of debug output, then 400 passes of the message loop, then a box.
const char* kLogViewerGame = R"(.keyc 42
.function void main
.local int i
    S_PUSH "first line of output\n"
    CALLSYS 6
    S_PUSH "second line: 2 + 2 = 4\n"
    CALLSYS 6
    SH_LOCALASSIGN lc:i 0
loop:
    CALLSYS 20
    SH_LOCALINC lc:i
    SH_LOCALREF lc:i
    PUSH 400
    LT
    IFNZ loop
    S_PUSH "done"
    CALLSYS 7
    RETURN
.main main
)";

TEST(LogViewerTool, OpensFromTheDebugMenuAndShowsTheOutput) {
    tooltest::ToolGame tool;
    ASSERT_TRUE(tool.Make(kLogViewerGame, testsupport::BuildDebugInfoHead(42)));
    // Command 40012 is the third tool of the debug menu; its window is the
    // second window of the run.
    const testsupport::ProgramResult result =
        tool.Run("1:5 menu; 1:5 command 40012; 2:wait ログビューワ; 2:0 title", "2:1");
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Every tool loads: the only boxes are the game's.
    EXPECT_EQ(result.Boxes(), (std::vector<std::string>{"done", tooltest::kEndOfMain}))
        << result.err;
    EXPECT_NE(result.err.find("[frame] title ログビューワ\n"), std::string::npos) << result.err;
    // The debug menu lists the three script tools first, in their order;
    // the tools loaded after them (the inspectors) follow.
    const std::vector<std::string> tools = tooltest::MenuItems(result.err, tooltest::kDebugMenu);
    ASSERT_GE(tools.size(), 3u) << result.err;
    EXPECT_EQ(std::vector<std::string>(tools.begin(), tools.begin() + 3),
              (std::vector<std::string>{tooltest::kDebuggerItem, tooltest::kVariablesItem, tooltest::kLogViewerItem}));
    // The "Ouri" tab with the script's two lines.
    tooltest::ExpectMatchesReference(tool.frames / "frame-2-1.png", "log_viewer_tool", "output");
}

}  // namespace
