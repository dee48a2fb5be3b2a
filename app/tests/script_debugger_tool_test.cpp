// The script debugger end to end: the real program, headless and in debug
// mode, runs a game made here (source "main.vs", its debug information with
// the address of every line) that pumps messages for a while before it calls
// f. The scripted player opens the debugger from the game's debug menu,
// pauses the game, sets a breakpoint on `g = g + x`, runs to it, steps one
// line, clears the breakpoints and lets the game run to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/tests/tool_game.h"
#include "testing/debug_info_writer.h"
#include "testing/vxb_assembler.h"

namespace {

const char* kSource =
    "int g;\n"
    "int f(int x) {\n"
    "    g = g + x;\n"
    "    return x;\n"
    "}\n"
    "void main() {\n"
    "    g = 4;\n"
    "    for (int i = 0; i < 600; ++i) system.PumpMessages();\n"
    "    f(5);\n"
    "    system.MsgBox(g == 9 ? \"g = 9\" : \"g is not 9\");\n"
    "}\n";

const char* kGame = R"(.keyc 42
.global int g
.function void 0
    RETURN
.source main.vs
.function int f
    .param int x
.line 3
addToG:
    PUSHGLOBALPAGE
    PUSH gl:g
    SH_GLOBALREF gl:g
    SH_LOCALREF lc:x
    ADD
    ASSIGN
    POP
.line 4
returnX:
    SH_LOCALREF lc:x
    RETURN
.function void main
    .local int i
.line 7
    PUSHGLOBALPAGE
    PUSH gl:g
    PUSH 4
    ASSIGN
    POP
.line 8
    SH_LOCALASSIGN lc:i 0
loop:
    CALLSYS 20
    SH_LOCALINC lc:i
    SH_LOCALREF lc:i
    PUSH 600
    LT
    IFNZ loop
.line 9
    PUSH 5
    CALLFUNC fn:f
    POP
.line 10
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
.line 11
    RETURN
.main main
)";

std::string Title(std::int32_t address, int line) {
    char text[128];
    std::snprintf(text, sizeof(text), "ﾃﾞﾊﾞｯｶﾞ - VeltoRun [IP = 0x%08X, File = \"main.vs\"(0), Line = %d]",
                  static_cast<unsigned>(address), line);
    return text;
}

TEST(ScriptDebuggerTool, BreaksStepsAndRunsToTheEnd) {
    testsupport::CVxbAssembler assembler;
    testsupport::VxbImage image;
    std::string error;
    ASSERT_TRUE(assembler.Assemble(kGame, image, error)) << error;
    testsupport::DebugInfoDescription info;
    info.keyCode = 42;
    info.sources = {{"main.vs", kSource, {}}};
    info.functions = {{0, "f", 0, 10, -1, "", {{10, 0, "", "x"}}, "main.vs", 2},
                      {1, "main", 0, 0, -1, "", {}, "main.vs", 6}};
    testsupport::ApplyLineMarks(info, assembler.GetLineMarks());

    tooltest::ToolGame tool;
    ASSERT_TRUE(tool.Make(kGame, testsupport::BuildDebugInfo(info)));
    // The source view's line 3 is at y 69 of the debugger's window (lines
    // 16.7 pixels apart from y 35).
    const std::string player =
        "1:5 command 40010; 2:wait ﾃﾞﾊﾞｯｶﾞ - VeltoRun; 2:0 command 40036; 2:wait Line = 8]; 2:0 title; "
        "2:0 down 230 69; 2:0 up 230 69; 2:0 command 40049; 2:0 command 40037; 2:wait Line = 3]; 2:0 title; "
        "2:0 command 40039; 2:wait Line = 4]; 2:0 title; 2:0 command 40051; 2:0 command 40037";
    const testsupport::ProgramResult result = tool.Run(player, tooltest::CaptureList(2, 12));
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.Boxes(), (std::vector<std::string>{"g = 9",
                                                        tooltest::kEndOfMain}))
        << result.err;
    const std::string stop = Title(assembler.GetLabels().at("addToG"), 3);
    const std::string step = Title(assembler.GetLabels().at("returnX"), 4);
    EXPECT_NE(result.err.find("[frame] title " + stop + "\n"), std::string::npos) << stop << "\n" << result.err;
    EXPECT_NE(result.err.find("[frame] title " + step + "\n"), std::string::npos) << step << "\n" << result.err;
    // Stopped on line 3: the current line marked, the run buttons enabled.
    tooltest::ExpectSomeCaptureMatches(tool.frames, 2, 12, "script_debugger_tool", "stop");
}

}  // namespace
