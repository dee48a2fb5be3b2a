#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_path.h"
#include "foundation/text/sjis_literal.h"
#include "main_system/debug_plugin.h"
#include "main_system/jaffa_debug_plugin_interface.h"
#include "main_system/main_system.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "platform/dialog/box_recorder.h"
#include "platform/file/host_path.h"
#include "platform/window/window.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/vm_interface.h"
#include "testing/test_game.h"
#include "testing/vxb_writer.h"

namespace {

namespace pw = platform::window;
using kolm0::ComponentContext;
using kolm0::ComponentStep;

const char* const kToolNames[] = {"DPAnalysis", "DPVariable", "DPLogViewer", "DPParts", "DPSound"};

const char* kDebugReturns = R"(
.keyc 42
.function void main
    RETURN
.main main
)";

// Resets on the first run (a save marks it); the next pumps once and returns.
const char* kDebugResetsOnce = R"(
.keyc 42
.global int saved
.function void main
    S_PUSH "reset.sav"
    CALLSYS 16
    IFNZ second
    S_PUSH "key"
    S_PUSH "reset.sav"
    PUSHGLOBALPAGE
    PUSH gl:saved
    CALLSYS 8
    POP
    CALLSYS 5
loop:
    CALLSYS 20
    JUMP loop
second:
    CALLSYS 20
    RETURN
.main main
)";

// A developer tool standing in for the real ones: every call goes to the log.
class StubTool : public IJaffaDebugPlugin {
public:
    StubTool(std::string name, std::string caption, bool initialises, std::vector<std::string>* log)
        : m_name(std::move(name)), m_caption(std::move(caption)), m_initialises(initialises), m_log(log) {}
    int AddRef() override { return ++m_references; }
    int Release() override {
        const int left = --m_references;
        if (left == 0) {
            m_log->push_back("delete " + m_caption);
            delete this;
        }
        return left;
    }
    bool Initialize() override {
        m_log->push_back("init " + m_caption);
        return m_initialises;
    }
    void OpenWindow() override {
        m_log->push_back("open " + m_caption);
        if (m_onOpen)
            m_onOpen();
    }
    void CloseWindow() override { m_log->push_back("close " + m_caption); }
    const char* GetMenuCaption() override { return m_caption.c_str(); }
    std::function<void()> m_onOpen;

private:
    ~StubTool() override = default;
    std::string m_name;
    std::string m_caption;
    bool m_initialises;
    std::vector<std::string>* m_log;
    int m_references = 1;
};

class DebugToolsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_game.Ok());
        m_environment = std::make_unique<testsupport::CScopedEnvironment>(m_game.Environment());
        pw::SetBackend(pw::Backend::kInProcess);
        filesystem::SetBaseFolderPath(m_game.GameSystem());
        ASSERT_TRUE(platform::file::SetCurrentFolder(m_game.GameSystem()));
        m_game.WriteSettings();
    }
    void TearDown() override { pw::SetBackend(pw::Backend::kAuto); }

    // The debug information file beside the script, with that key.
    void WriteDebugFile(std::int32_t key) {
        const auto bytes = testsupport::BuildDebugInfoHead(key);
        std::ofstream file(m_game.GameHost("game.DebugA"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The five stub tools at the last creation step; each creation round makes
    // new objects, captioned "<name> <round>". `failing` does not initialise.
    void RegisterTools(const std::string& failing = "") {
        for (const char* name : kToolNames) {
            const std::string tool = name;
            m_table.Register(
                ComponentStep::DebugTools, tool,
                [this, tool, failing](const ComponentContext&) {
                    if (tool == kToolNames[0])
                        ++m_round;
                    Destroy(tool);
                    auto* made =
                        new StubTool(tool, tool + " " + std::to_string(m_round), tool != failing, &m_log);
                    made->m_onOpen = m_onOpen;
                    m_tools[tool] = made;
                    if (m_onCreated)
                        m_onCreated(tool);
                    return true;
                },
                [this, tool] { Destroy(tool); });
        }
        m_table.Services().findDebugTool = [this](const std::string& name) -> IJaffaDebugPlugin* {
            auto found = m_tools.find(name);
            return found == m_tools.end() ? nullptr : found->second;
        };
    }
    void Destroy(const std::string& tool) {
        auto found = m_tools.find(tool);
        if (found != m_tools.end()) {
            found->second->Release();
            m_tools.erase(found);
        }
    }
    std::unique_ptr<kolm0::CMainSystem> Start() {
        auto mainSystem = std::make_unique<kolm0::CMainSystem>(m_table);
        mainSystem->SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
        EXPECT_TRUE(mainSystem->Init("", 1)) << testing::PrintToString(m_boxes.RecordedTexts());
        return mainSystem;
    }
    static bool IsDebugMode(kolm0::CMainSystem& mainSystem) {
        auto* mode = static_cast<IDebugMode*>(mainSystem.QueryInterface(mainsystem::kIID_IDebugMode));
        return mode && mode->IsDebugMode();
    }
    // The captions of the bar's debug pop-up, with each item's command
    // checked against its place; empty when the bar has no third pop-up.
    static std::vector<std::string> DebugMenu(kolm0::CMainSystem& mainSystem) {
        const pw::MenuHandle bar = pw::GetMenu(mainSystem.GetMainWindow().GetHWND());
        const pw::MenuHandle popup = pw::GetSubMenu(bar, 2);
        std::vector<std::string> captions;
        if (popup == 0)
            return captions;
        EXPECT_EQ(pw::GetMenuItemText(bar, 2), common::SJ("ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)"));
        for (int i = 0; i < pw::GetMenuItemCount(popup); ++i) {
            EXPECT_NE(pw::GetMenuItemState(popup, 40010 + i), -1) << i;
            captions.push_back(pw::GetMenuItemText(popup, i));
        }
        EXPECT_EQ(pw::GetMenuItemState(popup, 40010 + pw::GetMenuItemCount(popup)), -1);
        return captions;
    }
    static void Choose(kolm0::CMainSystem& mainSystem, int command) {
        pw::SendMessage(mainSystem.GetMainWindow().GetHWND(), pw::msg::kCommand,
                        static_cast<pw::WParam>(command), 0);
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> log;
        log.swap(m_log);
        return log;
    }

    testsupport::CTestGame m_game;
    std::unique_ptr<testsupport::CScopedEnvironment> m_environment;
    kolm0::CComponentTable m_table;
    platform::dialog::CBoxRecorder m_boxes;
    std::map<std::string, StubTool*> m_tools;
    std::vector<std::string> m_log;
    int m_round = 0;
    std::function<void()> m_onOpen;
    std::function<void(const std::string&)> m_onCreated;
};

TEST_F(DebugToolsTest, DebugModeLoadsTheFiveToolsAndListsThemInTheMenu) {
    ASSERT_TRUE(m_game.WriteScript(kDebugReturns));
    WriteDebugFile(42);
    RegisterTools();
    auto mainSystem = Start();
    EXPECT_TRUE(IsDebugMode(*mainSystem));
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"init DPAnalysis 1", "init DPVariable 1", "init DPLogViewer 1",
                                        "init DPParts 1", "init DPSound 1"}));
    EXPECT_TRUE(m_boxes.RecordedTexts().empty()) << testing::PrintToString(m_boxes.RecordedTexts());
    EXPECT_EQ(DebugMenu(*mainSystem), (std::vector<std::string>{"DPAnalysis 1", "DPVariable 1",
                                                                "DPLogViewer 1", "DPParts 1", "DPSound 1"}));
    Choose(*mainSystem, 40013);
    Choose(*mainSystem, 40010);
    Choose(*mainSystem, 40015);  // no tool there
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"open DPParts 1", "open DPAnalysis 1"}));
    // Building again changes nothing: the pop-up is there and stays third.
    EXPECT_TRUE(mainSystem->GetMainWindow().BuildDebugMenu(mainSystem->GetDebugPlugin()));
    EXPECT_EQ(pw::GetMenuItemCount(pw::GetMenu(mainSystem->GetMainWindow().GetHWND())), 3);
    // Full screen takes the bar away; back in the window it has the pop-up again.
    kolm0::CMainWindow& window = mainSystem->GetMainWindow();
    window.GetWindowSetting().SetDesktopSizeFullScreen(true);
    window.ChangeFullScreenMethod(true);
    ASSERT_TRUE(window.EnterFullScreen());
    EXPECT_EQ(pw::GetMenu(window.GetHWND()), 0u);
    ASSERT_TRUE(window.LeaveFullScreen());
    EXPECT_EQ(DebugMenu(*mainSystem), (std::vector<std::string>{"DPAnalysis 1", "DPVariable 1",
                                                                "DPLogViewer 1", "DPParts 1", "DPSound 1"}));

    // After the run every tool is closed and released, and debug mode is over
    // until a machine runs again.
    EXPECT_EQ(mainSystem->Run(), 0);
    EXPECT_FALSE(IsDebugMode(*mainSystem));
    const auto log = TakeLog();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
              (std::vector<std::string>{"close DPAnalysis 1", "close DPVariable 1", "close DPLogViewer 1",
                                        "close DPParts 1", "close DPSound 1"}));
    // The components took the objects down; nothing is left to open.
    EXPECT_TRUE(m_tools.empty());
    EXPECT_FALSE(mainSystem->GetDebugPlugin().OpenWindow(0));
}

TEST_F(DebugToolsTest, FailingInitializeStopsLoadingAndLeavesAnEmptyItem) {
    ASSERT_TRUE(m_game.WriteScript(kDebugReturns));
    WriteDebugFile(42);
    RegisterTools("DPLogViewer");
    auto mainSystem = Start();
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"init DPAnalysis 1", "init DPVariable 1", "init DPLogViewer 1"}));
    EXPECT_EQ(m_boxes.RecordedTexts(), (std::vector<std::string>{"【 DPLogViewer 】の初期化に失敗しました"}));
    EXPECT_EQ(mainSystem->GetDebugPlugin().GetUsedCount(), 3);
    EXPECT_EQ(DebugMenu(*mainSystem), (std::vector<std::string>{"DPAnalysis 1", "DPVariable 1", ""}));
    Choose(*mainSystem, 40012);
    Choose(*mainSystem, 40011);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"open DPVariable 1"}));
    EXPECT_EQ(mainSystem->Run(), 0);
}

TEST_F(DebugToolsTest, OutsideDebugModeNoToolAndTwoPopUps) {
    struct Case {
        const char* name;
        int debugKey;  // -1: no debug file
    };
    for (const Case& c : {Case{"no debug file", -1}, Case{"another key", 7}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_game.WriteScript(kDebugReturns));
        std::filesystem::remove(m_game.GameHost("game.DebugA"));
        if (c.debugKey >= 0)
            WriteDebugFile(c.debugKey);
        kolm0::CComponentTable table;
        m_table = table;
        RegisterTools();
        auto mainSystem = Start();
        EXPECT_FALSE(IsDebugMode(*mainSystem));
        EXPECT_EQ(mainSystem->GetDebugPlugin().GetUsedCount(), 0);
        EXPECT_EQ(pw::GetMenuItemCount(pw::GetMenu(mainSystem->GetMainWindow().GetHWND())), 2);
        Choose(*mainSystem, 40010);
        EXPECT_EQ(mainSystem->Run(), 0);
        for (const std::string& entry : TakeLog())
            EXPECT_EQ(entry.rfind("delete ", 0), 0u) << entry;
    }
}

TEST_F(DebugToolsTest, ResetReloadsTheToolsAndKeepsTheMenu) {
    ASSERT_TRUE(m_game.WriteScript(kDebugResetsOnce));
    WriteDebugFile(42);
    kolm0::CMainSystem* running = nullptr;
    // The second run's pump chooses the fourth item; what the menu shows then
    // is recorded.
    m_onCreated = [&](const std::string& tool) {
        if (m_round == 2 && tool == "DPSound")
            pw::PostMessage(running->GetMainWindow().GetHWND(), pw::msg::kCommand, 40013, 0);
    };
    std::vector<std::string> menuInSecondRun;
    m_onOpen = [&] { menuInSecondRun = DebugMenu(*running); };
    RegisterTools();
    auto mainSystem = Start();
    running = mainSystem.get();
    TakeLog();
    EXPECT_EQ(mainSystem->Run(), 0);
    EXPECT_FALSE(mainSystem->HasFailed());
    std::vector<std::string> inits, closes, opens;
    for (const std::string& entry : TakeLog()) {
        if (entry.rfind("init ", 0) == 0)
            inits.push_back(entry);
        if (entry.rfind("close ", 0) == 0)
            closes.push_back(entry);
        if (entry.rfind("open ", 0) == 0)
            opens.push_back(entry);
    }
    EXPECT_EQ(inits, (std::vector<std::string>{"init DPAnalysis 2", "init DPVariable 2", "init DPLogViewer 2",
                                               "init DPParts 2", "init DPSound 2"}));
    ASSERT_EQ(closes.size(), 10u);  // after each run
    EXPECT_EQ(closes[0], "close DPAnalysis 1");
    EXPECT_EQ(closes[5], "close DPAnalysis 2");
    // The item opens the tool loaded again; the menu built at start-up kept
    // the captions of the first round.
    EXPECT_EQ(opens, (std::vector<std::string>{"open DPParts 2"}));
    EXPECT_EQ(menuInSecondRun, (std::vector<std::string>{"DPAnalysis 1", "DPVariable 1", "DPLogViewer 1",
                                                         "DPParts 1", "DPSound 1"}));
}

// The program as it stands: no tool object exists yet, so the first one fails
// with its message and the game runs on.
TEST_F(DebugToolsTest, WithoutToolObjectsTheFirstFailsAndTheGameRunsOn) {
    ASSERT_TRUE(m_game.WriteScript(kDebugReturns));
    WriteDebugFile(42);
    auto mainSystem = Start();
    EXPECT_EQ(m_boxes.RecordedTexts(),
              (std::vector<std::string>{"【 DPAnalysis 】のCreatePlugin関数が失敗しました"}));
    EXPECT_EQ(DebugMenu(*mainSystem), (std::vector<std::string>{""}));
    EXPECT_EQ(mainSystem->Run(), 0);
}

// Counts to 20,000 without calling the system: only the traced loop pumps.
const char* kDebugCounts = R"(
.keyc 42
.global int count
.function void main
loop:
    PUSHGLOBALPAGE
    PUSH gl:count
    INC
    PUSHGLOBALPAGE
    PUSH gl:count
    REF
    PUSH 20000
    LT
    IFNZ loop
    RETURN
.main main
)";

// A window nobody can close, a script the debugger holds paused (from the
// start, then again half-way): the pump keeps the run alive and the machine
// still; resuming runs the script on to its end, which then ends the run.
TEST_F(DebugToolsTest, PausedScriptKeepsTheRunUntilResumedAndEnded) {
    ASSERT_TRUE(m_game.WriteScript(kDebugCounts));
    WriteDebugFile(42);
    std::ofstream(m_game.GameHost("Break.Inf")).put('\n');
    auto mainSystem = Start();
    ASSERT_TRUE(IsDebugMode(*mainSystem));
    kolm0::CVM& holder = mainSystem->GetVMHolder();
    constexpr int kPausedPasses = 50;
    constexpr int kRunningPasses = 200;
    // Passes of each phase: paused, running, paused again, running to the end.
    int phase = 0;
    int passes[4] = {};
    int pausedIP[2] = {-1, -1};
    bool runningWhilePaused = false, endedWhilePaused = false, ipMoved = false, pausedWhileRunning = false;
    const int hook = pw::AddPumpHook([&] {
        kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
        if (!vm || (phase == 3 && holder.HasScriptEnded()))
            return;
        auto* debug = static_cast<IVMDebug*>(vm->QueryInterface(kolm3vm::kIID_IVMDebug));
        ++passes[phase];
        if (phase == 0 || phase == 2) {
            int& ip = pausedIP[phase / 2];
            if (ip == -1)
                ip = debug->GetIP();
            runningWhilePaused = runningWhilePaused || holder.IsScriptRunning();
            endedWhilePaused = endedWhilePaused || holder.HasScriptEnded();
            ipMoved = ipMoved || debug->GetIP() != ip;
            if (passes[phase] == kPausedPasses) {
                debug->StepIn();
                ++phase;
            }
            return;
        }
        pausedWhileRunning = pausedWhileRunning || !holder.IsScriptRunning();
        if (phase == 1 && passes[phase] == kRunningPasses) {
            EXPECT_TRUE(debug->Break());
            ++phase;
        }
    });
    EXPECT_EQ(mainSystem->Run(), 0);
    pw::RemovePumpHook(hook);
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(passes[0], kPausedPasses);
    EXPECT_EQ(passes[2], kPausedPasses);
    EXPECT_FALSE(runningWhilePaused);
    EXPECT_FALSE(endedWhilePaused);
    EXPECT_FALSE(ipMoved);
    EXPECT_FALSE(pausedWhileRunning);
    // The second pause held where the first run stopped, not at the start.
    EXPECT_NE(pausedIP[0], pausedIP[1]);
    // 20,000 rounds of ten instructions, a pump every 32: far more passes
    // than came before the second pause.
    EXPECT_GT(passes[3], 1000);
    EXPECT_TRUE(mainSystem->GetMainWindow().IsQuitSeen());
    const auto texts = m_boxes.RecordedTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "main関数の処理が終わりました"), texts.end())
        << testing::PrintToString(texts);
}

// The list itself: unknown names and a full list, each entry counted when tried.
TEST(DebugPlugin, UnknownNamesAndAFullList) {
    platform::dialog::CBoxRecorder boxes;
    std::vector<std::string> log;
    auto* tool = new StubTool("DPSound", "sound", true, &log);
    {
        kolm0::CDebugPlugin plugin;
        plugin.SetToolSource([tool](const std::string& name) { return name == "DPSound" ? tool : nullptr; });
        EXPECT_FALSE(plugin.Add("dpsound"));  // names match exactly
        EXPECT_FALSE(plugin.Add("DPParts"));  // known, but no object
        for (int i = 2; i < kolm0::CDebugPlugin::kListSize; ++i)
            EXPECT_TRUE(plugin.Add("DPSound"));
        EXPECT_FALSE(plugin.Add("DPSound"));
        EXPECT_EQ(plugin.GetUsedCount(), 10);
        EXPECT_EQ(boxes.RecordedTexts(),
                  (std::vector<std::string>{"【 dpsound 】不明なデバッグプラグインです",
                                            "【 DPParts 】のCreatePlugin関数が失敗しました",
                                            "10個以上のデバッグプラグインＤＬＬは読み込めません"}));
        EXPECT_EQ(plugin.GetMenuCaption(0), "");
        EXPECT_EQ(plugin.GetMenuCaption(9), "sound");
        EXPECT_EQ(plugin.GetMenuCaption(10), "");
        EXPECT_EQ(plugin.GetMenuCaption(-1), "");
        EXPECT_FALSE(plugin.OpenWindow(1));
        EXPECT_TRUE(plugin.OpenWindow(2));
        // Closing releases the eight references; the entries stay counted.
        plugin.CloseAll();
        EXPECT_EQ(plugin.GetUsedCount(), 10);
        EXPECT_EQ(plugin.GetMenuCaption(9), "");
        EXPECT_EQ(tool->AddRef(), 2);
        tool->Release();
    }
    EXPECT_EQ(log.size(), 8u + 1 + 8);  // eight inits, one open, eight closes
    tool->Release();
    EXPECT_EQ(log.back(), "delete sound");
}

// Pumps the messages 30 times, then returns.
std::string PumpingScript() {
    std::string source = ".keyc 42\n.function void main\n";
    for (int i = 0; i < 30; ++i)
        source += "    CALLSYS 20\n";
    return source + "    RETURN\n.main main\n";
}

// The profiler hot keys through the real path: the input engine's binding as
// the program registers it, the window's activation and key events injected
// into the window while the script pumps.
TEST_F(DebugToolsTest, ProfilerHotKeysStartAndStopTheProfilerInDebugMode) {
    struct Case {
        const char* name;
        bool debugMode;
        bool inputEngine;  // the program registers a bindable input engine
        bool bindable;
        bool active;
        bool firstKey;
        bool profiled;
    };
    const std::vector<Case> cases = {
        {"both keys held", true, true, true, true, true, true},
        {"no input engine", true, false, true, true, true, false},
        {"input engine not bound", true, true, false, true, true, false},
        {"window not active", true, true, true, false, true, false},
        {"only the second key", true, true, true, true, false, false},
        {"not in debug mode", false, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_game.WriteScript(PumpingScript()));
        std::filesystem::remove(m_game.GameHost("game.DebugA"));
        if (c.debugMode)
            WriteDebugFile(42);
        m_table = kolm0::CComponentTable();
        if (c.inputEngine)
            m_table.Services().bindInputEngine = [&c] { return c.bindable; };
        auto mainSystem = Start();
        const platform::WindowHandle window = mainSystem->GetMainWindow().GetHWND();
        auto inject = [window](pw::HostEventKind kind, int key = 0) {
            pw::HostEvent event;
            event.kind = kind;
            event.key = key;
            pw::InjectEvent(window, event);
        };
        // Keys go down at the first pump and the second key comes up at the
        // tenth; the profiler's state is seen at every pump.
        int pumps = 0;
        std::vector<bool> seen;
        const int hook = pw::AddPumpHook([&] {
            ++pumps;
            if (pumps == 1) {
                inject(c.active ? pw::HostEventKind::kFocusGained : pw::HostEventKind::kFocusLost);
                if (c.firstKey)
                    inject(pw::HostEventKind::kKeyDown, 0xBA);
                inject(pw::HostEventKind::kKeyDown, 0xBB);
            } else if (pumps == 10) {
                inject(pw::HostEventKind::kKeyUp, 0xBB);
                inject(pw::HostEventKind::kKeyUp, 0xBA);
            }
            const kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
            seen.push_back(vm && vm->IsProfilerActive());
        });
        std::string output;
        common::SetDebugLogSink([&output](const char* text) { output += text; });
        EXPECT_EQ(mainSystem->Run(), 0);
        common::SetDebugLogSink({});
        pw::RemovePumpHook(hook);
        ASSERT_GE(pumps, 12);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true) > 0, c.profiled);
        // Stopped by the keys' release, with its report.
        EXPECT_FALSE(seen.back());
        EXPECT_EQ(output.find(common::SJ("総時間リスト")) != std::string::npos, c.profiled) << output;
    }
}

}  // namespace
