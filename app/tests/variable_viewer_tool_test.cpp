// The variable viewer end to end: the real program, headless and in debug
// mode, runs a game made here whose globals are grouped by the compiler's
// group file (the root group: HPmax, gf; "battle": gs, myHP) and which pumps
// messages for a while before its last box. The scripted player opens the
// viewer from the game's debug menu, pauses the machine, opens the global
// tab, clears the "battle" box, asks for the page check and resumes the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/tool_game.h"
#include "foundation/registry.h"
#include "testing/debug_groups_writer.h"
#include "testing/debug_info_writer.h"
#include "testing/vxb_writer.h"

namespace {

const char* kGame = R"(.keyc 42
.global int HPmax
.global float gf
.global string gs
.global int myHP
.gset HPmax 100
.gset gf 1.5
.gset gs "hi"
.gset myHP 7
.function void 0
    RETURN
.function void main
    .local int i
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

TEST(VariableViewerTool, OpensPausesShowsTheGlobalsAndResumes) {
    tooltest::ToolGame tool;
    testsupport::DebugInfoDescription info;
    info.keyCode = 42;
    ASSERT_TRUE(tool.Make(kGame, testsupport::BuildDebugInfo(info)));
    testsupport::DebugGroupsDescription groups;
    groups.entries = {{"HPmax", "a.jaf"}, {"gf", "a.jaf"}, {"gs", "src\\battle\\a.jaf"}, {"myHP", "src\\battle\\a.jaf"}};
    const std::vector<std::uint8_t> bytes = testsupport::BuildDebugGroups(groups);
    std::ofstream(tool.game.GameHost("game.DebugV"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // The global tab at (60, 62), the "battle" box at (306, 37).
    const std::string player =
        "1:5 command 40011; 2:wait 変数デバッガ; 2:0 title; 2:0 command 40075; 2:0 down 60 62; 2:0 up 60 62; "
        "2:2 down 306 37; 2:2 up 306 37; 2:4 command 40210; 2:4 command 40074";
    const testsupport::ProgramResult result = tool.Run(player, tooltest::CaptureList(2, 8));
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.Boxes(), (std::vector<std::string>{"エラーは見つかりませんでした", "7", tooltest::kEndOfMain}))
        << result.err;
    // The root group's globals stay, battle's (gs, myHP) are left out.
    tooltest::ExpectSomeCaptureMatches(tool.frames, 2, 8, "variable_viewer_tool", "globals_without_battle");
    // The cleared box is kept for the next run.
    testsupport::CScopedEnvironment config({{"XDG_CONFIG_HOME", tool.game.Environment().at("XDG_CONFIG_HOME")}});
    win32only::CRegistry key;
    std::uint32_t battle = 0xDEAD;
    ASSERT_TRUE(key.Open("Software\\Marovek\\Kolm2IDE\\DPVariable", win32only::CRegistry::kCurrentUser));
    EXPECT_TRUE(key.ReadDWORD("battle", battle));
    EXPECT_EQ(battle, 0u);
}

}  // namespace
