#include <gtest/gtest.h>

#include "debugger_fixture.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "tools/script_debugger/breakpoint_list.h"

namespace dpanalysis::test {
namespace {

// main loops calling f; f calls g. Two sources: main.txt (LF) and
// sub\lib.txt (CR LF), whose lines the instructions mark.
const char* kRunScript = R"(
.keyc 42
.global int count
.function void 0
    RETURN

.source sub\lib.txt
.function int f
    .param int a
    .local int b
.line 2
    PUSHLOCALPAGE
    PUSH lc:b
    SH_LOCALREF lc:a
    CALLFUNC fn:g
    ASSIGN
    POP
.line 3
    SH_LOCALREF lc:b
    RETURN
.function int g
    .param int x
.line 6
gBody:
    SH_LOCALREF lc:x
    PUSH 1
    ADD
.line 7
    RETURN
.line 8
    PUSH 0
    POP
    RETURN

.source main.txt
.function void main
.line 3
loop:
    PUSHGLOBALPAGE
    PUSH gl:count
    SH_GLOBALREF gl:count
    CALLFUNC fn:f
    ASSIGN
    POP
.line 4
    JUMP loop
.line 6
    RETURN
.main main
)";

testsupport::DebugInfoDescription Sources() {
    testsupport::DebugInfoDescription info;
    info.sources = {
        {"main.txt", "void main() {\n  for (;;) {\n    count = f(count);\n  }\n}\n//\n", {}},
        {"sub\\lib.txt",
         "int f(int a) {\r\n  int b = g(a);\r\n  return b;\r\n}\r\nint g(int x) {\r\n  int y = x + 1;\r\n"
         "  return y;\r\n}",
         {}}};
    info.functions = {{0, "f", 0, 10, -1, "", {{10, 0, "", "a"}}, "sub\\lib.txt", 1},
                      {1, "g", 0, 10, -1, "", {{10, 0, "", "x"}}, "sub\\lib.txt", 5},
                      {2, "main", 0, 0, -1, "", {}, "main.txt", 1}};
    return info;
}

constexpr std::int32_t kMain = 0, kLib = 1;
using Pos = std::pair<std::int32_t, std::int32_t>;

class RunControl : public DebuggerFixture {
protected:
    void SetUp() override { Start(kRunScript, Sources()); }
};

TEST_F(RunControl, ABreakpointStopsTheScriptWithTheLinesAddressAndTitle) {
    Break(kLib, 3);
    EXPECT_EQ(m_app.GetBreakpoints().GetBreakpoints()[0].m_text, common::SJ("○ sub\\lib.txt(3)"));
    RunSteps({[&] {
        EXPECT_EQ(Position(), Pos(kLib, 2));
        std::int32_t address = -1;
        ASSERT_TRUE(m_app.FindAddress(2, kLib, address));
        EXPECT_EQ(m_app.GetDebugVM().GetDebug()->GetIP(), address);
        EXPECT_EQ(
            m_view.m_title,
            common::FormatString(
                common::SJ("ﾃﾞﾊﾞｯｶﾞ - VeltoRun [IP = 0x%08X, File = \"sub\\lib.txt\"(1), Line = 3]").c_str(),
                static_cast<unsigned>(address)));
        EXPECT_EQ(m_state.m_execFile, kLib);
        EXPECT_EQ(m_state.m_execLine, 2);
        EXPECT_EQ(m_state.m_displayedFile, kLib);
        EXPECT_EQ(m_view.m_pausedStates.back(), true);
        // main -> f: the oldest first, the bottom entry not listed.
        EXPECT_EQ(m_view.m_stack, (std::vector<std::string>{"main", "f"}));
        EXPECT_EQ(m_app.GetRunMode(), kRunToBreakpoint);
    }});
}

TEST_F(RunControl, SteppingCommandsStopWhereTheyShould) {
    Break(kMain, 3);
    RunSteps({
        [&] {
            EXPECT_EQ(Position(), Pos(kMain, 2));
            m_app.OnCommand(kCommandLineStep);  // into f's first line
        },
        [&] {
            EXPECT_EQ(Position(), Pos(kLib, 1));
            m_app.OnCommand(kCommandNextLine);  // over the call of g
        },
        [&] {
            EXPECT_EQ(Position(), Pos(kLib, 2));
            m_app.OnCommand(kCommandRunToReturn);  // back in main
        },
        [&] {
            EXPECT_EQ(Position().first, kMain);
            EXPECT_EQ(m_view.m_stack, (std::vector<std::string>{"main"}));
            m_app.OnCommand(kCommandNextLine);  // on to line 4, the jump
        },
        [&] {
            EXPECT_EQ(Position(), Pos(kMain, 3));
            // One instruction: the jump back to line 3.
            const std::int32_t before = m_app.GetDebugVM().GetDebug()->GetIP();
            m_app.OnCommand(kCommandStep);
            // The step runs after the command returns: the title still shows
            // the old place.
            EXPECT_EQ(m_app.GetDebugVM().GetDebug()->GetIP(), before);
        },
        [&] {
            EXPECT_EQ(m_app.GetDebugVM().GetDebug()->GetIP(), Label("loop"));
            EXPECT_TRUE(m_state.m_paused);
        },
    });
}

TEST_F(RunControl, NextLineStopsAfterTheSteppingFunctionReturns) {
    // g's last line: stepping over its RETURN stops back in f, one level up.
    Break(kLib, 7);
    RunSteps({[&] {
                  EXPECT_EQ(Position(), Pos(kLib, 6));
                  m_app.OnCommand(kCommandNextLine);
              },
              [&] {
                  EXPECT_EQ(Position().first, kLib);
                  EXPECT_EQ(m_view.m_stack, (std::vector<std::string>{"main", "f"}));
              }});
}

TEST_F(RunControl, ALineStepIntoACallStopsAtTheCalleesFirstLine) {
    Break(kLib, 2);
    RunSteps({[&] { m_app.OnCommand(kCommandLineStep); },
              [&] {
                  EXPECT_EQ(Position(), Pos(kLib, 5));
                  EXPECT_EQ(m_view.m_stack, (std::vector<std::string>{"main", "f", "g"}));
              }});
}

TEST_F(RunControl, PauseAndResumeHoldBeforeTheNextInstruction) {
    // A pause asked for in the message pump of the running machine.
    int pumps = 0;
    std::int32_t ipAtPause = -1;
    m_main.m_pump = [&] {
        if (!m_state.m_paused && ++pumps == 3) {
            m_app.OnCommand(kCommandPause);
            ipAtPause = m_app.GetDebugVM().GetDebug()->GetIP();
        }
        return Pump();
    };
    RunSteps({[&] {
                  EXPECT_EQ(m_view.m_pausedStates.back(), true);
                  EXPECT_EQ(m_app.GetDebugVM().GetDebug()->GetIP(), ipAtPause);
                  m_app.OnCommand(kCommandPause);  // a second pause changes nothing
                  m_app.OnCommand(kCommandResume);
                  EXPECT_FALSE(m_state.m_paused);
                  EXPECT_EQ(m_view.m_pausedStates.back(), false);
                  pumps = 0;
              },
              [&] { EXPECT_EQ(pumps, 3); }});
}

TEST_F(RunControl, HiddenFilesStopWithoutAMarkerAndPausedBreakpointsArePassed) {
    Break(kLib, 6);  // in g
    Break(kMain, 4);
    m_state.m_sourceShown[kLib] = 0;
    // Pause the first breakpoint: the machine passes g and stops in main.
    m_app.GetBreakpoints().SetSelection(0);
    m_app.GetBreakpoints().ToggleSelectedEnabled();
    EXPECT_EQ(m_app.GetBreakpoints().GetBreakpoints()[0].m_text, common::SJ("× sub\\lib.txt(6)"));
    EXPECT_TRUE(HasBreakpointAt(kLib, 5));  // still coloured
    RunSteps({[&] {
                  EXPECT_EQ(Position(), Pos(kMain, 3));
                  m_app.GetBreakpoints().ToggleSelectedEnabled();
                  m_app.OnCommand(kCommandResume);
              },
              [&] {
                  // Stopped in the hidden file: the title names it, no marker,
                  // the source window stays on the last followed file.
                  EXPECT_EQ(Position(), Pos(kLib, 5));
                  EXPECT_NE(m_view.m_title.find("sub\\lib.txt"), std::string::npos);
                  EXPECT_EQ(m_state.m_execFile, kMain);
                  EXPECT_EQ(m_state.m_execLine, -1);
                  EXPECT_EQ(m_state.m_displayedFile, kMain);
              }});
}

TEST_F(RunControl, AddressesPastTheLastCodedLineRunOnAndAStopNeedsNoWindow) {
    m_app.SetView(nullptr);
    // Line 8 of lib (g's dead tail) is its last coded line: it maps to no line.
    std::int32_t address = -1, source = 0, line = 0;
    ASSERT_TRUE(m_app.FindAddress(7, kLib, address));
    m_app.FindLine(static_cast<std::uint32_t>(address), source, line);
    EXPECT_EQ(Pos(source, line), Pos(-1, -1));
    Break(kLib, 6);
    RunSteps({[&] {
        EXPECT_EQ(Position(), Pos(kLib, 5));
        EXPECT_NE(m_app.GetTitle().find("Line = 6"), std::string::npos);
    }});
}

TEST_F(RunControl, BreakpointCommandsUseTheCaret) {
    m_view.m_caretColumn = 2;
    m_view.m_caretLine = 1;  // no line of main.txt up to this one has code
    m_app.OnCommand(kCommandToggleBreakpoint);
    EXPECT_EQ(m_app.GetBreakpoints().GetCount(), 0);
    m_view.m_caretLine = 3;  // line 4: the jump
    m_app.OnCommand(kCommandToggleBreakpoint);
    ASSERT_EQ(m_app.GetBreakpoints().GetCount(), 1);
    m_view.m_caretLine = 4;  // no code: falls back to line 4's address
    m_app.OnCommand(kCommandToggleBreakpoint);
    ASSERT_EQ(m_app.GetBreakpoints().GetCount(), 2);
    EXPECT_EQ(m_app.GetBreakpoints().GetBreakpoints()[0].m_address,
              m_app.GetBreakpoints().GetBreakpoints()[1].m_address);
    std::int32_t source = -1, line = -1;
    ASSERT_TRUE(m_app.GetBreakpoints().FindEnabled(m_app.GetBreakpoints().GetBreakpoints()[0].m_address,
                                                   source, line));
    EXPECT_EQ(Pos(source, line), Pos(kMain, 3));  // the first in list order
    m_app.OnCommand(kCommandDeleteAllBreakpoints);
    EXPECT_EQ(m_app.GetBreakpoints().GetCount(), 0);
}

// The address maps may name more files than the sources list: such a place
// reads "NULL" and shows no marker.
TEST(RunControlView, AFileWithoutASourceShowsNull) {
    class FixedIP : public IVMDebug {
    public:
        int GetIP() override { return 4; }
        bool Break() override { return true; }
        void StepIn() override {}
        void StepOver() override {}
    } debug;
    testsupport::DebugInfoDescription d;
    d.addressMaps = {{}, {0, 8}};
    d.sources = {{"only.txt", "a\nb", {}}};
    CSharedState state;
    CApp app(state);
    RecordingView view;
    app.SetView(&view);
    app.Start();
    const std::vector<std::uint8_t> bytes = testsupport::BuildDebugInfo(d);
    ASSERT_TRUE(app.GetDebugInfo().Load(bytes.data(), bytes.size(), app.GetFunctionList()));
    app.GetDebugVM().Attach(nullptr, &debug, nullptr, nullptr, nullptr);
    app.UpdateView(true);
    EXPECT_EQ(view.m_title, common::SJ("ﾃﾞﾊﾞｯｶﾞ - VeltoRun [IP = 0x00000004, File = \"NULL\"(1), Line = 1]"));
    EXPECT_EQ(state.m_execFile, -1);
    EXPECT_TRUE(view.m_visible.empty());
    EXPECT_EQ(view.m_refreshes, 0);
}

}  // namespace
}  // namespace dpanalysis::test
