// The variable viewer end to end: the real program, headless and in debug
// mode, runs a game made here whose globals are grouped by the compiler's
// group file (the root group: HPmax, gf, g; "battle": gs, myHP), whose g.pos
// holds four Pt, and which pumps messages for a while before its last box.
// The scripted player reads the game's debug menu, opens the viewer from it,
// pauses the machine, opens the global tab, clears the "battle" box, types
// "HP" into the search box, clears it, opens g, its member pos and element 3,
// asks for the page check and resumes the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/tool_game.h"
#include "foundation/system/registry.h"
#include "testing/debug_groups_writer.h"
#include "testing/debug_info_writer.h"
#include "testing/vxb_writer.h"

namespace {

const char* kVariableViewerGame = R"(.keyc 42
.struct Pt
.member int x
.endstruct
.struct G
.member array@struct:Pt pos
.member int hp
.endstruct
.global int HPmax
.global float gf
.global string gs
.global int myHP
.global struct:G g
.gset HPmax 100
.gset gf 1.5
.gset gs "hi"
.gset myHP 7
.function void 0
    RETURN
.function void main
    .local int i
    PUSHGLOBALPAGE
    PUSH gl:g
    REF
    PUSH 0
    PUSH 4
    PUSH 1
    A_ALLOC
    SH_LOCALASSIGN lc:i 0
loop:
    CALLSYS 20
    SH_LOCALINC lc:i
    SH_LOCALREF lc:i
    PUSH 600
    LT
    IFNZ loop
    SH_GLOBALREF gl:myHP
    I_STRING
    CALLSYS 7
    S_POP
    RETURN
.main main
)";

TEST(VariableViewerTool, OpensFiltersOpensAnElementAndResumes) {
    tooltest::ToolGame tool;
    testsupport::DebugInfoDescription info;
    info.keyCode = 42;
    ASSERT_TRUE(tool.Make(kVariableViewerGame, testsupport::BuildDebugInfo(info)));
    testsupport::DebugGroupsDescription groups;
    groups.entries = {{"HPmax", "a.jaf"},
                      {"gf", "a.jaf"},
                      {"gs", "src\\battle\\a.jaf"},
                      {"myHP", "src\\battle\\a.jaf"},
                      {"g", "a.jaf"}};
    const std::vector<std::uint8_t> bytes = testsupport::BuildDebugGroups(groups);
    std::ofstream(tool.game.GameHost("game.DebugV"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // In the viewer's client area: the global tab at (60, 62), the "battle"
    // box at (306, 37), the search box right of the tabs at (400, 60), the
    // global rows 16 pixels apart from y 73 (g is the third once battle's
    // are left out), the detail rows from y 51 at x 602 on. Typing waits a
    // frame after the click that gives the search box the focus.
    const std::string player =
        "1:5 menu; 1:5 command 40011; 2:wait 変数デバッガ; 2:0 title; 2:0 command 40075; 2:0 down 60 62; "
        "2:0 up 60 62" +
        tooltest::CaptureEntries(2, "globals", 6, 1) + "; 2:6 down 306 37; 2:6 up 306 37" +
        tooltest::CaptureEntries(2, "without_battle", 6, 7) +
        "; 2:12 down 400 60; 2:12 up 400 60; 2:13 text HP" + tooltest::CaptureEntries(2, "filtered", 6, 14) +
        "; 2:19 key 8 down; 2:19 key 8 up; 2:19 key 8 down; 2:19 key 8 up; 2:19 down 10 113; 2:19 up 10 113; "
        "2:20 down 620 58; 2:20 up 620 58; 2:21 down 620 106; 2:21 up 620 106" +
        tooltest::CaptureEntries(2, "element", 6, 22) + "; 2:27 command 40210; 2:27 command 40074";
    const testsupport::ProgramResult result = tool.Run(player, "");
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.Boxes(),
              (std::vector<std::string>{"エラーは見つかりませんでした", "7", tooltest::kEndOfMain}))
        << result.err;
    // The game's debug menu lists the debugger, then the viewer.
    const std::vector<std::string> tools = tooltest::MenuItems(result.err, tooltest::kDebugMenu);
    ASSERT_GE(tools.size(), 2u) << result.err;
    EXPECT_EQ(tools[0], tooltest::kDebuggerItem);
    EXPECT_EQ(tools[1], tooltest::kVariablesItem);
    // Every group shown; battle's (gs, myHP) left out once its box is clear;
    // "HP" leaves HPmax; g.pos[3] opened names itself on the status line.
    tooltest::ExpectSomeNamedCaptureMatches(tool.frames, "globals", 6, "variable_viewer_tool", "globals");
    tooltest::ExpectSomeNamedCaptureMatches(tool.frames, "without_battle", 6, "variable_viewer_tool",
                                            "globals_without_battle");
    tooltest::ExpectSomeNamedCaptureMatches(tool.frames, "filtered", 6, "variable_viewer_tool", "filtered");
    tooltest::ExpectSomeNamedCaptureMatches(tool.frames, "element", 6, "variable_viewer_tool", "element");
    // The cleared box is kept for the next run.
    testsupport::CScopedEnvironment config(
        {{"XDG_CONFIG_HOME", tool.game.Environment().at("XDG_CONFIG_HOME")}});
    win32only::CRegistry key;
    std::uint32_t battle = 0xDEAD;
    ASSERT_TRUE(key.Open("Software\\Marovek\\Kolm2IDE\\DPVariable", win32only::CRegistry::kCurrentUser));
    EXPECT_TRUE(key.ReadDWORD("battle", battle));
    EXPECT_EQ(battle, 0u);
}

}  // namespace
