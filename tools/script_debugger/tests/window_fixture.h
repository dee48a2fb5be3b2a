/*
 * Runs a small script on a real machine with the debugger attached, and lets a test work the
 * debugger's windows in process. The script text is assembled, joined with a hand-written
 * description of its source, and both are written to a temporary folder from which the debugger
 * starts. A test calls Open first, since commands go to the main window, and then passes its
 * actions to RunSteps. The machine calls Pump while it runs, and Pump carries out the next action
 * at a pause.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "platform/window/host_event.h"
#include "platform/window/messages.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "script_vm/jaffa_vm.h"
#include "testing/debug_info_writer.h"
#include "testing/golden_image.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"
#include "tools/script_debugger/plugin.h"
#include "tools/script_debugger/run_commands.h"

namespace dpanalysis::wintest {

namespace pw = platform::window;

// The game of the debugger's tests: a global g; f(a) sets x = a * 2 + 1,
// adds it to g and returns it; main calls f for 0, 1 and 2.
inline const char* kScript = R"(
.keyc 42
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
    PUSHGLOBALPAGE
    PUSH gl:g
    SH_GLOBALREF gl:g
    SH_LOCALREF lc:x
    ADD
    ASSIGN
    POP
.line 6
    SH_LOCALREF lc:x
    RETURN
.function void main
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
    RETURN
.main main
)";

inline const char* kSource =
    "// the debugger's test game\n"
    "int g;\n"
    "int f(int a) {\n"
    "    int x = a * 2 + 1;\n"
    "    g = g + x;\n"
    "    return x;\n"
    "}\n"
    "/* main calls f\n"
    "   three times */\n"
    "void main() {\n"
    "    f(0);\n"
    "    f(1);\n"
    "    f(2);\n"
    "}\n";

// Describes the sources, functions, classes and variable occurrences by hand. The line addresses
// are not set here; SetUp adds them once the assembler has placed the code.
inline testsupport::DebugInfoDescription Description() {
    testsupport::DebugInfoDescription info;
    info.sources = {{"main.vs", kSource, {}}, {"lib\\util.vs", "int h;\r\n\th = h;\r\n", {}}};
    // The function paths begin with src\, which the names in the source list lack. Definition
    // lines count from 1: f is on 3, main on 10.
    info.functions = {{0, "f", 0, 10, -1, "", {{10, 0, "", "a"}}, "src\\main.vs", 3},
                      {1, "main", 0, 0, -1, "", {}, "src\\main.vs", 10}};
    testsupport::DebugClass counter{"Counter", "src\\lib\\counter.vs", 1, {}};
    // The names ending in @0 and @1 are the constructor and the destructor; the class tree shows
    // them as Counter() and ~Counter().
    counter.methods = {{2, "Counter@0", 0, 0, -1, "", {}, counter.file, 2},
                       {3, "Counter@1", 0, 0, -1, "", {}, counter.file, 3},
                       {4, "Counter@Add", 0, 10, -1, "", {{10, 0, "", "n"}}, counter.file, 4}};
    info.classes = {counter};
    // x on lines 4 and 6 (locals of f, slot 1), g twice on line 5.
    testsupport::DebugVarSource x;
    // Lines and columns count from 0 and the end column is exclusive: in `    int x` the name
    // fills column 8 only. The function number is the script's, where "0" comes first and f is 1;
    // slot 0 is the parameter a.
    x.kind = 1, x.name = "x", x.startColumn = 8, x.endColumn = 9, x.line = 3, x.index = 1, x.function = 1;
    testsupport::DebugVarSource xReturn = x;
    xReturn.startColumn = 11, xReturn.endColumn = 12, xReturn.line = 5;
    testsupport::DebugVarSource g;
    g.kind = 0, g.name = "g", g.startColumn = 4, g.endColumn = 5, g.line = 4, g.index = 0;
    // h twice on line 2 of util.vs, after a tab: bytes 1 and 5.
    testsupport::DebugVarSource h = g;
    // Copied from g, so h also points at global slot 0.
    h.name = "h", h.line = 1, h.startColumn = 1, h.endColumn = 2;
    testsupport::DebugVarSource hRead = h;
    hRead.startColumn = 5, hRead.endColumn = 6;
    // One group for each source, in the order of info.sources: main.vs, then util.vs.
    info.varSources = {{x, g, xReturn}, {h, hRead}};
    return info;
}

// The settings store in a folder of its own for the test's life.
class CScopedConfigHome {
public:
    CScopedConfigHome() {
        // mkdtemp writes the final name into the pattern, so it has to be a writable array.
        char pattern[] = "/tmp/debugger-config-XXXXXX";
        m_folder = mkdtemp(pattern);
        // The old value is copied before setenv, which may invalidate the pointer from getenv. The
        // flag tells a variable that was set but empty from one that was not set.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old, m_hadOld = true;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~CScopedConfigHome() {
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

private:
    std::string m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

// The time the window timers see. It stands still unless a test moves it, and nothing here resets
// it between tests.
inline std::uint64_t g_now = 1000;
inline std::uint64_t TestClock() {
    return g_now;
}

// Loops until the queue is empty, so messages posted by a handler are handled in the same call.
inline void PumpWindows() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

// Creates the key if needed, so a test can store a setting before the first Open.
inline bool WriteStored(const char* name, std::uint32_t value) {
    win32only::CRegistry key;
    return key.Create(CWinApp::kSettingsKey, win32only::CRegistry::kCurrentUser) && key.WriteDWORD(name, value);
}

// False both when the key cannot be opened and when the value cannot be read.
inline bool ReadStored(const char* name, std::uint32_t& value) {
    win32only::CRegistry key;
    return key.Open(CWinApp::kSettingsKey, win32only::CRegistry::kCurrentUser) && key.ReadDWORD(name, value);
}

// The real machine on the test game, the debugger made and initialised as
// the debug-tool host does, its windows in process.
class DebuggerWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        ASSERT_TRUE(assembler.Assemble(kScript, image, error)) << error;
        m_labels = assembler.GetLabels();
        testsupport::DebugInfoDescription info = Description();
        // The same number as `.keyc 42` in the script.
        info.keyCode = 42;
        // Has to come before the copy to m_info, from which LineAddress takes its addresses.
        testsupport::ApplyLineMarks(info, assembler.GetLineMarks());
        m_info = info;
        ASSERT_TRUE(m_folder.Write("code.vxb", testsupport::CVxbWriter::Build(image)));
        // Shares the base name "code" with the script file; the debugger derives this path from
        // the code name set below.
        ASSERT_TRUE(m_folder.Write("code.DebugA", testsupport::BuildDebugInfo(info)));
        m_main.m_codeName = m_folder.System("code.vxb");
        m_main.m_debugMode = true;
        m_main.m_pump = [this] { return Pump(); };
        m_vm = new kolm3vm::CJaffaVM();
        ASSERT_TRUE(m_vm->Init(&m_main, &m_main));
        // Offers the machine as a service before the plugin is made and initialised.
        m_main.m_services[kolm3vm::kIID_IVM] = static_cast<IVM*>(m_vm);
        mainsystem::Create();
        mainsystem::Register(&m_main);
        // The backend and the clock are chosen before any window exists.
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
        ASSERT_TRUE(dpanalysis::Create(0));
        m_plugin = dpanalysis::GetPlugin();
        ASSERT_TRUE(m_plugin->Initialize());
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, so the plugin and the machine may
        // still be null.
        if (m_plugin)
            m_plugin->CloseWindow();
        // Delivers what closing the window left in the queue while the plugin still exists.
        PumpWindows();
        dpanalysis::Destroy();
        mainsystem::Destroy();
        if (m_vm)
            m_vm->Release();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
    }

    bool Open() {
        const bool opened = m_plugin->Open();
        PumpWindows();
        return opened;
    }
    CWinApp& Window() { return m_plugin->GetWindow(); }
    // Asked for afresh each time, because a test may close the window and open it again.
    WindowHandle Main() { return Window().GetHandle(); }
    void Command(int id) {
        // The command's handler has returned when SendMessage does; the pump then handles what it
        // posted.
        pw::SendMessage(Main(), pw::msg::kCommand, static_cast<WParam>(id), 0);
        PumpWindows();
    }
    void Send(WindowHandle window, std::uint32_t message, int x, int y) {
        pw::SendMessage(window, message, 0, pw::MakePoint(x, y));
        PumpWindows();
    }
    // The mouse moved onto a point of a pane through the real input path.
    void MoveMouse(WindowHandle pane, int x, int y) {
        pw::Point point{x, y};
        // The event takes coordinates of the main window, so the point goes from the pane to the
        // screen and back into the main window.
        pw::ClientToScreen(pane, point);
        pw::ScreenToClient(Main(), point);
        pw::HostEvent e;
        e.kind = pw::HostEventKind::kMouseMove;
        e.x = point.x;
        e.y = point.y;
        pw::InjectEvent(Main(), e);
        PumpWindows();
    }
    // The menu item's state flags in menu 123.
    int MenuState(int id) { return pw::GetMenuItemState(pw::GetMenu(Main()), id); }
    // The address of a line (from 1) of main.vs, as the assembler placed it.
    std::int32_t LineAddress(std::int32_t line) { return m_info.addressMaps[0][static_cast<std::size_t>(line - 1)]; }

    // Runs the machine paused before its first instruction: each pump
    // dispatches the windows' messages, and the next step runs whenever the
    // debugger holds the machine paused.
    void RunSteps(std::vector<std::function<void()>> steps) {
        m_steps = std::move(steps);
        m_next = 0;
        // Sent before Run, so that the first step finds the machine paused at its start.
        Command(kCommandPause);
        ASSERT_TRUE(m_vm->Run());
        // Pump counts once more when it ends the run: with three steps m_next is 3 after the last
        // and 4 at the end. A smaller number means the run ended early.
        EXPECT_EQ(m_next, m_steps.size() + 1) << "steps run";
    }
    // Returns false to end the run and true to let it go on.
    bool Pump() {
        PumpWindows();
        // The pump after the last step ends the run.
        if (m_next >= m_steps.size()) {
            ++m_next;
            return false;
        }
        if (!m_plugin->GetState().m_paused || m_vm->GetDebuggerRunning()) {
            // Counts pumps in a row without a pause, so a script that never stops fails the test
            // instead of hanging it.
            if (++m_runningPumps > 200000) {
                ADD_FAILURE() << "the debugger never paused the machine";
                return false;
            }
            return true;
        }
        m_runningPumps = 0;
        // m_next has moved on before the step starts, so a pump from within the step cannot run it
        // again.
        m_steps[m_next++]();
        return true;
    }

    testsupport::GoldenResult CompareCanvas(const std::string& name) {
        std::vector<std::uint32_t> canvas;
        int width = 0, height = 0;
        pw::ReadWindowCanvas(Main(), canvas, width, height);
        // Four bytes for each 32-bit pixel of the canvas.
        std::vector<std::uint8_t> bytes(canvas.size() * 4);
        std::memcpy(bytes.data(), canvas.data(), bytes.size());
        return testsupport::CompareWithGolden(name, width, height, bytes, {0, 0.0});
    }

    // Declared first, so the settings folder is in place before the other members are built and is
    // removed after they are gone.
    CScopedConfigHome m_config;
    testsupport::TempFolder m_folder{"veltorun-debugger-window"};
    testsupport::CTestMainSystem m_main;
    // Released in TearDown, after the plugin is destroyed.
    kolm3vm::CJaffaVM* m_vm = nullptr;
    // Belongs to the plugin module: Create makes it and Destroy ends it.
    CPlugin* m_plugin = nullptr;
    testsupport::DebugInfoDescription m_info;
    std::map<std::string, std::int32_t> m_labels;
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
    int m_runningPumps = 0;
};

}  // namespace dpanalysis::wintest
