// The script debugger end to end: the real program, headless and in debug
// mode, runs a game made here (source "main.vs", its debug information with
// the address of every line and the places of `x` and `g`) that pumps
// messages for a while before it calls f for 0, 1 and 2. The scripted
// player reads the game's debug menu, opens the debugger from it, pauses the
// game, sets a breakpoint on `g = g + x`, runs to it, steps one line, points
// at `x`, clears the breakpoints and lets the game run to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/tests/tool_game.h"
#include "testing/debug_info_writer.h"
#include "testing/vxb_assembler.h"

namespace {

const char* kSource =
    "// the debugger's end-to-end game\n"
    "int g;\n"
    "int f(int a) {\n"
    "    int x = a * 2 + 1;\n"
    "    g = g + x;\n"
    "    return x;\n"
    "}\n"
    "void main() {\n"
    "    for (int i = 0; i < 600; ++i) system.PumpMessages();\n"
    "    f(0);\n"
    "    f(1);\n"
    "    f(2);\n"
    "    system.MsgBox(g == 9 ? \"g = 9\" : \"g is not 9\");\n"
    "}\n";

const char* kDebuggerGame = R"(.keyc 42
.global int g
.function void 0
    RETURN
.source main.vs
.function int f
    .param int a
    .local int x
.line 4
    PUSHLOCALPAGE
    PUSH lc:x
    SH_LOCALREF lc:a
    PUSH 2
    MUL
    PUSH 1
    ADD
    ASSIGN
    POP
.line 5
addToG:
    PUSHGLOBALPAGE
    PUSH gl:g
    SH_GLOBALREF gl:g
    SH_LOCALREF lc:x
    ADD
    ASSIGN
    POP
.line 6
returnX:
    SH_LOCALREF lc:x
    RETURN
.function void main
    .local int i
.line 9
    SH_LOCALASSIGN lc:i 0
loop:
    CALLSYS 20
    SH_LOCALINC lc:i
    SH_LOCALREF lc:i
    PUSH 600
    LT
    IFNZ loop
.line 10
    PUSH 0
    CALLFUNC fn:f
    POP
.line 11
    PUSH 1
    CALLFUNC fn:f
    POP
.line 12
    PUSH 2
    CALLFUNC fn:f
    POP
.line 13
    SH_GLOBALREF gl:g
    PUSH 9
    EQ
    IFNZ nine
    S_PUSH "g is not 9"
    CALLSYS 7
    RETURN
nine:
    S_PUSH "g = 9"
    CALLSYS 7
.line 14
    RETURN
.main main
)";

std::string Title(std::int32_t address, int line) {
    char text[128];
    std::snprintf(text, sizeof(text), "ﾃﾞﾊﾞｯｶﾞ - VeltoRun [IP = 0x%08X, File = \"main.vs\"(0), Line = %d]",
                  static_cast<unsigned>(address), line);
    return text;
}

TEST(ScriptDebuggerTool, BreaksStepsShowsAValueAndRunsToTheEnd) {
    testsupport::CVxbAssembler assembler;
    testsupport::VxbImage image;
    std::string error;
    ASSERT_TRUE(assembler.Assemble(kDebuggerGame, image, error)) << error;
    testsupport::DebugInfoDescription info;
    info.keyCode = 42;
    info.sources = {{"main.vs", kSource, {}}};
    info.functions = {{0, "f", 0, 10, -1, "", {{10, 0, "", "a"}}, "main.vs", 3},
                      {1, "main", 0, 0, -1, "", {}, "main.vs", 8}};
    // x of `return x` (line 6, columns 11 to 12): a local of f (the
    // script's function 1) in slot 1.
    testsupport::DebugVarSource x;
    x.kind = 1, x.name = "x", x.startColumn = 11, x.endColumn = 12, x.line = 5, x.index = 1, x.function = 1;
    info.varSources = {{x}};
    testsupport::ApplyLineMarks(info, assembler.GetLineMarks());

    tooltest::ToolGame tool;
    ASSERT_TRUE(tool.Make(kDebuggerGame, testsupport::BuildDebugInfo(info)));
    // In the debugger's client area the source view starts at (189, 26)
    // (right of the tab window, 187 pixels wide for its labels, and the
    // 2-pixel bar) and its lines are 17 pixels apart: line 5 at y 94, line 6
    // at y 111; the `x` of `return x` is drawn in the cell from x 281 to 288
    // (the 4-pixel margin and 11 cells of 8 pixels), its hover area.
    const std::string player =
        "1:5 menu; 1:5 command 40010; 2:wait ﾃﾞﾊﾞｯｶﾞ - VeltoRun; 2:0 command 40036; 2:wait Line = 9]; "
        "2:0 title; 2:0 menu; 2:0 down 230 100; 2:0 up 230 100; 2:0 command 40049; 2:0 command 40037; "
        "2:wait Line = 5]; 2:0 title" +
        tooltest::CaptureEntries(2, "stop", 3) +
        "; 2:3 command 40039; 2:wait Line = 6]; 2:0 title; 2:0 move 283 115" +
        tooltest::CaptureEntries(2, "balloon", 3) + "; 2:3 command 40051; 2:3 command 40037";
    const testsupport::ProgramResult result = tool.Run(player, "");
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Cleared, the breakpoint stops none of the later calls: the script's box
    // shows what a run without the debugger shows.
    EXPECT_EQ(result.Boxes(), (std::vector<std::string>{"g = 9", tooltest::kEndOfMain})) << result.err;
    // The game's debug menu begins with the debugger.
    const std::vector<std::string> tools = tooltest::MenuItems(result.err, tooltest::kDebugMenu);
    ASSERT_FALSE(tools.empty()) << result.err;
    EXPECT_EQ(tools[0], tooltest::kDebuggerItem);
    // Menu 123 while paused: the run commands open, pausing grayed.
    const std::vector<std::string> vm = tooltest::MenuItems(result.err, "VM(&V)");
    EXPECT_EQ(vm, (std::vector<std::string>{"一時停止(&P) (grayed)", "再開(&R)", "ｽﾃｯﾌﾟ実行(&S)",
                                            "一行ｽﾃｯﾌﾟ実行(&O)", "一行ｽﾃｯﾌﾟ実行(System無視)",
                                            "関数終了まで実行(&F)", "次の行まで実行(&N)",
                                            "次の行まで実行(System無視)"}))
        << result.err;
    EXPECT_EQ(tooltest::MenuItems(result.err, "表示(&V) > ﾌｫﾝﾄｻｲｽﾞ(&F)"),
              (std::vector<std::string>{"大(&B)", "中(&N) (checked)", "小(&S)"}));
    const std::string stop = Title(assembler.GetLabels().at("addToG"), 5);
    const std::string step = Title(assembler.GetLabels().at("returnX"), 6);
    EXPECT_NE(result.err.find("[frame] title " + stop + "\n"), std::string::npos) << stop << "\n"
                                                                                  << result.err;
    EXPECT_NE(result.err.find("[frame] title " + step + "\n"), std::string::npos) << step << "\n"
                                                                                  << result.err;
    // Stopped on line 5: the current line marked, the run buttons enabled;
    // then on line 6 with the value balloon of x ("ﾛｰｶﾙ int x = 1").
    tooltest::ExpectSomeNamedCaptureMatches(tool.frames, "stop", 3, "script_debugger_tool", "stop");
    tooltest::ExpectSomeNamedCaptureMatches(tool.frames, "balloon", 3, "script_debugger_tool", "balloon");
}

}  // namespace
