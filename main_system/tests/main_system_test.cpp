#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data_files/exstore/main_ex_file.h"
#include "foundation/files/file_path.h"
#include "foundation/contracts/interface.h"
#include "main_system/main_system.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "platform/dialog/box_recorder.h"
#include "platform/dialog/message_box.h"
#include "platform/file/host_path.h"
#include "platform/system/end_request.h"
#include "platform/window/window.h"
#include "script_vm/vm_interface.h"
#include "testing/test_game.h"

namespace {

using kolm0::ComponentContext;
using kolm0::ComponentStep;

const char* kMainReturns = R"(
.function void main
    RETURN
.main main
)";

// Writes a save and resets on the first run; the next run finds the save and returns.
const char* kResetsOnce = R"(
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
    RETURN
.main main
)";

// A game folder as the program would find it, the process's folders pointed
// at the test's own, and the window kept in process.
class MainSystemTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_game.Ok());
        m_environment = std::make_unique<testsupport::CScopedEnvironment>(m_game.Environment());
        platform::window::SetBackend(platform::window::Backend::kInProcess);
        filesystem::SetBaseFolderPath(m_game.GameSystem());
        ASSERT_TRUE(platform::file::SetCurrentFolder(m_game.GameSystem()));
        m_game.WriteSettings();
        // Plenty of room unless a test says otherwise.
        m_freeSpace = [](const std::string&) -> std::uint64_t { return 1ull << 40; };
    }
    void TearDown() override { platform::window::SetBackend(platform::window::Backend::kAuto); }

    // Registers a recorder on every step (after what the step holds already).
    void RecordAllSteps(int failingStep = 0) {
        for (int step = 1; step <= kolm0::kComponentStepCount; ++step) {
            m_table.Register(
                static_cast<ComponentStep>(step), "recorder",
                [this, step, failingStep](const ComponentContext& context) {
                    m_log.push_back(step);
                    if (step == 2) {
                        m_vmDuringCreation.push_back(context.mainSystem->QueryInterface(kolm3vm::kIID_IVM));
                        // Kept alive so that a later supplier cannot reuse its address.
                        context.supplier->AddRef();
                        m_suppliers.push_back(context.supplier);
                    }
                    return step != failingStep;
                },
                [this, step] { m_log.push_back(-step); });
        }
        m_table.Services().loadMainEX = [this](IMainSystem* mainSystem) {
            auto* timer = static_cast<ITimer*>(mainSystem->QueryInterface(mainsystem::kIID_ITimer));
            m_times.push_back(timer->GetTime());
            return true;
        };
    }
    void ReleaseSuppliers() {
        for (IComponentSupplier* supplier : m_suppliers)
            supplier->Release();
        m_suppliers.clear();
    }

    testsupport::CTestGame m_game;
    std::unique_ptr<testsupport::CScopedEnvironment> m_environment;
    kolm0::CComponentTable m_table;
    kolm0::CMainSystem::FreeSpaceQuery m_freeSpace;
    platform::dialog::CBoxRecorder m_boxes;
    std::vector<int> m_log;
    std::vector<void*> m_vmDuringCreation;
    std::vector<IComponentSupplier*> m_suppliers;
    std::vector<std::uint32_t> m_times;
};

std::vector<int> Round(bool create) {
    std::vector<int> steps;
    for (int step = 1; step <= kolm0::kComponentStepCount; ++step)
        steps.push_back(create ? step : -(kolm0::kComponentStepCount + 1 - step));
    return steps;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(MainSystemTest, ResetRebuildsEveryComponentAndRunsTheScriptAgain) {
    ASSERT_TRUE(m_game.WriteScript(kResetsOnce));
    RecordAllSteps();
    {
        kolm0::CMainSystem mainSystem(m_table);
        mainSystem.SetFreeSpaceQuery(m_freeSpace);
        ASSERT_TRUE(mainSystem.Init("", 1)) << testing::PrintToString(m_boxes.RecordedTexts());
        auto* reset = static_cast<IReset2*>(mainSystem.QueryInterface(mainsystem::kIID_IReset2));
        EXPECT_FALSE(reset->IsReset());
        EXPECT_EQ(mainSystem.Run(), 0);
        EXPECT_FALSE(mainSystem.HasFailed());
        EXPECT_TRUE(reset->IsReset());  // stays true in the run after the reset
        // A round at start-up, the reset's teardown and rebuild, the shut-down
        // (each creation round first clears a leftover set).
        EXPECT_EQ(m_log,
                  Concat({Round(false), Round(true), Round(false), Round(false), Round(true), Round(false)}));
        EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("reset.sav")));
        EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("WindowSetting.sav")));
        m_log.clear();
    }
    // Destruction only takes down what may be left.
    for (int entry : m_log)
        EXPECT_LT(entry, 0);
    // The second phase ran once for each machine, on a timer that carries on.
    ASSERT_EQ(m_times.size(), 2u);
    EXPECT_LE(m_times[0], m_times[1]);
    EXPECT_LT(m_times[1], 60000u);
    // No machine exists while components are made, and each round has its own supplier.
    EXPECT_EQ(m_vmDuringCreation, (std::vector<void*>{nullptr, nullptr}));
    ASSERT_EQ(m_suppliers.size(), 2u);
    EXPECT_NE(m_suppliers[0], m_suppliers[1]);
    ReleaseSuppliers();
}

// The kept data (CommonSystemData, MsgSkip) is saved once before the reset
// takes the components down and once at the end, before the last teardown.
TEST_F(MainSystemTest, KeptDataIsSavedOnceAtTheResetAndOnceAtTheEnd) {
    ASSERT_TRUE(m_game.WriteScript(kResetsOnce));
    RecordAllSteps();
    m_table.Services().saveCommonSystemData = [this] { m_log.push_back(100); };
    m_table.Services().saveMsgSkip = [this] { m_log.push_back(101); };
    {
        kolm0::CMainSystem mainSystem(m_table);
        mainSystem.SetFreeSpaceQuery(m_freeSpace);
        ASSERT_TRUE(mainSystem.Init("", 1)) << testing::PrintToString(m_boxes.RecordedTexts());
        EXPECT_EQ(mainSystem.Run(), 0);
        EXPECT_EQ(m_log, Concat({Round(false),
                                 Round(true),
                                 {100, 101},
                                 Round(false),
                                 Round(false),
                                 Round(true),
                                 {100, 101},
                                 Round(false)}));
    }
    ReleaseSuppliers();
}

TEST_F(MainSystemTest, FailingComponentStopsStartUpWithItsMessage) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    RecordAllSteps(9);
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    EXPECT_FALSE(mainSystem.Init("", 1));
    mainSystem.ShutdownComponents();
    std::vector<int> made;
    for (int step = 1; step <= 9; ++step)
        made.push_back(step);
    EXPECT_EQ(m_log, Concat({Round(false), made, Round(false)}));
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "コンポーネントの初期化に失敗しました");
    ReleaseSuppliers();
}

TEST_F(MainSystemTest, LowDiskWarnsAndStartUpGoesOn) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    kolm0::CMainSystem mainSystem(m_table);
    std::string asked;
    mainSystem.SetFreeSpaceQuery([&asked](const std::string& folder) -> std::uint64_t {
        asked = folder;
        return 536870911;
    });
    EXPECT_TRUE(mainSystem.Init("", 1));
    EXPECT_FALSE(asked.empty());
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              std::string("一時ファイル用のHDD(") + asked[0] +
                  "ドライブ)\nの空き容量が512MBを下回っています\nＯＳが不安定になる可能性がありますので、\n"
                  "空き容量を増やして下さい");
    m_boxes.ClearRecorded();
    mainSystem.SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 536870912; });
    mainSystem.CheckFreeDisk();
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
    EXPECT_EQ(mainSystem.Run(), 0);
}

// The 34 rows of the main system's interface table.
TEST_F(MainSystemTest, InterfacesByGuid) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    m_table.Register(
        ComponentStep::MainEX, "mainex", [](const ComponentContext&) { return mainex::Create(); },
        [] { mainex::Destroy(); });
    m_table.Services().loadMainEX = [](IMainSystem*) { return true; };
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));

    using namespace mainsystem;
    struct Row {
        GUID id;
        bool present;
    };
    // Full screen, the joystick, the text input
    // and the graphics engine belong to later parts of the program.
    const std::vector<Row> rows = {
        {kIID_MainWindow1, true},
        {kIID_MainWindow2, true},
        {kIID_MainWindow3, true},
        {kIID_MainWindow4, true},
        {kIID_IWinMsg2, true},
        {kIID_IWinMsg, true},
        {kIID_IInputDevice, true},
        {kIID_IMouseWheel, true},
        {kIID_ITimer, true},
        {kIID_IKolm0Ini, true},
        {kIID_IKolm0Ini2, true},
        {kIID_ISetCallback, true},
        {kIID_IVolumeValancer, true},
        {kIID_IGameVersion, true},
        {kIID_IShutdown, true},
        {kIID_IReset, true},
        {kIID_IReset2, true},
        {kIID_IOpenWeb, true},
        {kIID_IKolmxPath, true},
        {kolm3vm::kIID_IVM, true},
        {kIID_IIDEWnd, true},
        {kIID_IFullScreen, true},
        {kIID_IDXOption, true},
        {kIID_IDebugMode, true},
        {kIID_IJoystick, false},
        {kIID_IMouseCursorPos, true},
        {kIID_IWindowSetting, true},
        {kIID_IMouseCursorConfig, true},
        {kIID_IHideMouseCursorByGame, true},
        {kIID_IDisableScreensaver, true},
        {kIID_InputString, true},
        {mainex::kIID_MainEXFile, true},
        {kIID_IWindowActiveState, true},
        {kIID_IGraphEngine, false},  // this program makes no engine
    };
    ASSERT_EQ(rows.size(), 34u);
    for (const Row& row : rows) {
        void* answer = mainSystem.QueryInterface(row.id);
        EXPECT_EQ(answer != nullptr, row.present) << common::GUIDToString(row.id);
    }
    void* window = mainSystem.QueryInterface(kIID_MainWindow1);
    for (const GUID& id : {kIID_MainWindow2, kIID_MainWindow3, kIID_MainWindow4})
        EXPECT_EQ(mainSystem.QueryInterface(id), window);
    EXPECT_EQ(mainSystem.QueryInterface(kIID_IWinMsg), mainSystem.QueryInterface(kIID_IWinMsg2));
    EXPECT_EQ(mainSystem.QueryInterface(kIID_IReset), mainSystem.QueryInterface(kIID_IReset2));
    EXPECT_EQ(mainSystem.QueryInterface(common::MakeGUID("{00000000-0000-0000-0000-000000000001}")), nullptr);

    // Only the main EX file comes with a reference (each row above added one).
    auto* mainEX = static_cast<IInterface*>(mainSystem.QueryInterface(mainex::kIID_MainEXFile));
    EXPECT_EQ(mainEX->AddRef(), 4);
    for (int i = 0; i < 3; ++i)
        mainEX->Release();

    auto* mainWindow = static_cast<IMainWindow3*>(window);
    EXPECT_NE(mainWindow->GetHWND(), platform::kNoWindow);
    EXPECT_EQ(mainWindow->GetInitialWidth(), 1280);
    EXPECT_EQ(mainWindow->GetInitialHeight(), 720);
    EXPECT_TRUE(mainWindow->UpdateScreen());  // no engine: nothing to present, no fault
    auto* config = static_cast<IMouseCursorConfig*>(mainSystem.QueryInterface(kIID_IMouseCursorConfig));
    int value = 0;
    EXPECT_FALSE(config->Set(3, 1));
    EXPECT_FALSE(config->Get(0, &value));

    // Two resets in one run request one.
    auto* reset = static_cast<IReset2*>(mainSystem.QueryInterface(kIID_IReset2));
    reset->Reset();
    reset->Reset();
    EXPECT_TRUE(mainSystem.IsResetRequested());
    EXPECT_TRUE(reset->IsReset());
    mainSystem.SetResetRequested(false);
    EXPECT_EQ(mainSystem.Run(), 0);
    // Between runs and after the end there is no machine.
    EXPECT_EQ(mainSystem.QueryInterface(kolm3vm::kIID_IVM), nullptr);
}

// The game-screen size is the settings' ViewWidth and ViewHeight when both
// are usable; otherwise the default 1280 x 720.
TEST_F(MainSystemTest, ScreenSizeComesFromTheSettings) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    struct Case {
        const char* settings;
        int width, height;
    };
    for (const Case& c :
         {Case{"", 1280, 720}, Case{"ViewWidth = 320\nViewHeight = 240\n", 320, 240},
          Case{"ViewHeight = 600 ViewWidth = 800 MainSurfaceBpp = 32\n", 800, 600},
          Case{"ViewWidth = 320\n", 1280, 720}, Case{"ViewWidth = 0 ViewHeight = 240\n", 1280, 720},
          Case{"ViewWidth = -320 ViewHeight = 240\n", 1280, 720},
          Case{"ViewWidth = 320 ViewHeight = 8193\n", 1280, 720},
          Case{"ViewWidth = 8192 ViewHeight = 1\n", 8192, 1}}) {
        SCOPED_TRACE(c.settings);
        m_game.WriteSettings(c.settings);
        kolm0::CMainSystem mainSystem(m_table);
        mainSystem.SetFreeSpaceQuery(m_freeSpace);
        ASSERT_TRUE(mainSystem.Init("", 1));
        auto* window = static_cast<IMainWindow3*>(mainSystem.QueryInterface(mainsystem::kIID_MainWindow3));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetInitialWidth(), c.width);
        EXPECT_EQ(window->GetInitialHeight(), c.height);
        EXPECT_EQ(window->GetWidth(), c.width);
        EXPECT_EQ(window->GetHeight(), c.height);
        EXPECT_EQ(mainSystem.Run(), 0);
    }
}

TEST_F(MainSystemTest, WheelCountsNotchesAndButtonsHoldTheCapture) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));
    kolm0::CMainWindow& window = mainSystem.GetMainWindow();
    namespace pw = platform::window;
    const auto wheel = [&](int delta) {
        window.OnMessage(window.GetHWND(), pw::msg::kMouseWheel,
                         static_cast<pw::WParam>(static_cast<std::uint16_t>(delta)) << 16, 0);
    };
    wheel(60);
    EXPECT_EQ(window.GetMouseWheel().GetForwardCount(), 0);
    wheel(60);
    EXPECT_EQ(window.GetMouseWheel().GetForwardCount(), 1);
    wheel(-240);
    EXPECT_EQ(window.GetMouseWheel().GetBackwardCount(), 2);

    window.OnMessage(window.GetHWND(), pw::msg::kLButtonDown, 0, 0);
    window.OnMessage(window.GetHWND(), pw::msg::kRButtonDown, 0, 0);
    window.OnMessage(window.GetHWND(), pw::msg::kLButtonUp, 0, 0);
    EXPECT_EQ(pw::GetCapture(), window.GetHWND());
    window.OnMessage(window.GetHWND(), pw::msg::kRButtonUp, 0, 0);
    EXPECT_EQ(pw::GetCapture(), platform::kNoWindow);
    EXPECT_EQ(mainSystem.Run(), 0);
}

}  // namespace

namespace {

TEST_F(MainSystemTest, ClosingAsksUnlessTheSettingIsOff) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    // A settings file from an earlier run: read, then deleted until the orderly end.
    std::filesystem::create_directories(m_game.SaveDataHost());
    {
        kolm0::CWindowSetting earlier;
        std::string folder;
        ASSERT_TRUE(platform::file::HostPathToSjis(m_game.SaveDataHost(), folder));
        ASSERT_TRUE(earlier.Save(folder + "\\"));
    }
    ASSERT_TRUE(std::filesystem::exists(m_game.SaveDataHost("WindowSetting.sav")));
    std::filesystem::remove(m_game.SaveDataHost("Volume.sav"));
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));
    EXPECT_FALSE(std::filesystem::exists(m_game.SaveDataHost("WindowSetting.sav")));
    kolm0::CMainWindow& window = mainSystem.GetMainWindow();
    namespace pw = platform::window;

    m_boxes.QueueAnswer(7);  // No
    window.OnMessage(window.GetHWND(), pw::msg::kClose, 0, 0);
    ASSERT_EQ(m_boxes.RecordedTexts().size(), 1u);
    EXPECT_EQ(m_boxes.RecordedTexts()[0], "ゲームを終了しますか？\n\n※セーブされていないデータは失われます");
    EXPECT_TRUE(window.GetWinMsg().IsRunning());

    window.GetWindowSetting().SetConfirmQuit(false);
    window.OnMessage(window.GetHWND(), pw::msg::kClose, 0, 0);
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 1u);
    EXPECT_FALSE(window.GetWinMsg().IsRunning());
    // The script's run ends at once; the orderly end writes the settings.
    EXPECT_EQ(mainSystem.Run(), 0);
    EXPECT_TRUE(window.IsQuitSeen());
    EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("WindowSetting.sav")));
    EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("Volume.sav")));
}

}  // namespace

namespace {

TEST_F(MainSystemTest, FailedRebuildAfterAResetIsAFailure) {
    ASSERT_TRUE(m_game.WriteScript(kResetsOnce));
    int rounds = 0;
    m_table.Register(
        ComponentStep::Kiwi, "kiwi", [&rounds](const ComponentContext&) { return ++rounds < 2; }, [] {});
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));
    EXPECT_EQ(mainSystem.Run(), 0);
    EXPECT_TRUE(mainSystem.HasFailed());
    EXPECT_EQ(rounds, 2);
    // The window still ended in order, without waiting for anyone.
    EXPECT_TRUE(mainSystem.GetMainWindow().IsQuitSeen());
}

}  // namespace

namespace {

namespace pw = platform::window;

void InjectKey(const kolm0::CMainWindow& window, pw::HostEventKind kind, int key) {
    pw::HostEvent event;
    event.kind = kind;
    event.key = key;
    ASSERT_TRUE(pw::InjectEvent(window.GetHWND(), event));
}

TEST_F(MainSystemTest, PumpTakesOneKeyEventAPass) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));
    kolm0::CMainWindow& window = mainSystem.GetMainWindow();
    // As while a script runs: the pump does not end the run by itself.
    window.GetWinMsg().SetRunning(false);
    InjectKey(window, pw::HostEventKind::kKeyDown, 'A');
    InjectKey(window, pw::HostEventKind::kKeyDown, 'B');
    ASSERT_TRUE(window.PumpMessages());
    // The second key down waits for the next pass.
    pw::Message left;
    bool keyLeft = false;
    while (pw::PeekMessage(left))
        keyLeft = keyLeft || (left.message == pw::msg::kKeyDown && left.wParam == 'B');
    EXPECT_TRUE(keyLeft);
    window.Shutdown();
    EXPECT_EQ(mainSystem.Run(), 0);
}

TEST_F(MainSystemTest, AltRAsksAndResetsOnlyOnYes) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));
    kolm0::CMainWindow& window = mainSystem.GetMainWindow();
    window.GetWinMsg().SetRunning(false);
    const auto altR = [&] {
        InjectKey(window, pw::HostEventKind::kKeyDown, pw::vk::kMenu);
        InjectKey(window, pw::HostEventKind::kKeyDown, 'R');
        for (int pass = 0; pass < 3; ++pass)
            window.PumpMessages();
        InjectKey(window, pw::HostEventKind::kKeyUp, 'R');
        InjectKey(window, pw::HostEventKind::kKeyUp, pw::vk::kMenu);
        for (int pass = 0; pass < 3; ++pass)
            window.PumpMessages();
    };
    m_boxes.QueueAnswer(platform::dialog::kBoxNo);
    altR();
    ASSERT_EQ(m_boxes.RecordedTexts().size(), 1u);
    EXPECT_EQ(m_boxes.RecordedTexts()[0],
              "タイトル画面に戻りますか？\n\n※セーブされていないデータは失われます");
    EXPECT_FALSE(mainSystem.IsResetRequested());
    m_boxes.QueueAnswer(platform::dialog::kBoxYes);
    altR();
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 2u);
    EXPECT_TRUE(mainSystem.IsResetRequested());
}

TEST_F(MainSystemTest, AboutBoxAndTheManualItem) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    {
        kolm0::CMainSystem mainSystem(m_table);
        mainSystem.SetFreeSpaceQuery(m_freeSpace);
        ASSERT_TRUE(mainSystem.Init("", 1));
        kolm0::CMainWindow& window = mainSystem.GetMainWindow();
        EXPECT_TRUE(pw::GetMenuItemState(window.GetMainMenu(), 40106) & pw::menuflag::kGrayed);
        window.OnMessage(window.GetHWND(), pw::msg::kCommand, 40004, 0);
        ASSERT_EQ(m_boxes.RecordedTexts().size(), 1u);
        EXPECT_EQ(m_boxes.RecordedTexts()[0],
                  mainSystem.GetGameName() + "\r\n\r\nVersion " + mainSystem.GetVersionText());
        EXPECT_EQ(mainSystem.Run(), 0);
    }
    std::filesystem::create_directories(m_game.GameHost("Manual"));
    std::ofstream(m_game.GameHost("Manual/index.html")) << "<html></html>";
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));
    EXPECT_EQ(pw::GetMenuItemState(mainSystem.GetMainWindow().GetMainMenu(), 40106) & pw::menuflag::kGrayed,
              0);
    EXPECT_EQ(mainSystem.Run(), 0);
}

}  // namespace

namespace {

// The sound engine hears of the game window's focus through the services.
TEST_F(MainSystemTest, ActivationIsPassedOnToTheSoundEngineHook) {
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    std::vector<bool> heard;
    m_table.Services().setWindowActive = [&heard](bool active) { heard.push_back(active); };
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1));
    kolm0::CMainWindow& window = mainSystem.GetMainWindow();
    namespace pw = platform::window;
    heard.clear();
    // Losing the focus quiets the sound at the next tick, once no window of
    // this program is active; gaining it back restores it at once.
    pw::HostEvent focusLost;
    focusLost.kind = pw::HostEventKind::kFocusLost;
    ASSERT_TRUE(pw::InjectEvent(window.GetHWND(), focusLost));
    window.PumpMessages();
    EXPECT_TRUE(heard.empty());
    window.OnTimerTick();
    window.OnMessage(window.GetHWND(), pw::msg::kActivate, 1, 0);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_EQ(mainSystem.Run(), 0);
}

}  // namespace

namespace {

// Waits for its player, a frame at a time, until the pump ends the run.
const char* kWaitsForever = R"(
.function void main
loop:
    CALLSYS 20
    JUMP loop
.main main
)";

// Asked from outside to end (SIGTERM, SIGINT, SIGHUP: the request the signal
// handler sets), the running game ends as after a confirmed close: no
// question, the settings written, quit code 0.
TEST_F(MainSystemTest, EndRequestEndsTheGameWithoutAskingAndWritesTheSettings) {
    ASSERT_TRUE(m_game.WriteScript(kWaitsForever));
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_TRUE(mainSystem.Init("", 1)) << testing::PrintToString(m_boxes.RecordedTexts());
    ASSERT_TRUE(mainSystem.GetMainWindow().GetWindowSetting().GetConfirmQuit());
    m_boxes.ClearRecorded();
    platform::system::RequestEnd(SIGTERM);
    const int code = mainSystem.Run();
    platform::system::ClearEndRequest();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(mainSystem.HasFailed());
    EXPECT_TRUE(m_boxes.RecordedTexts().empty()) << testing::PrintToString(m_boxes.RecordedTexts());
    EXPECT_TRUE(mainSystem.GetMainWindow().IsQuitSeen());
    EXPECT_FALSE(mainSystem.GetMainWindow().HasWindow());
    EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("WindowSetting.sav")));
    EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("Volume.sav")));
}

// A start-up that fails once its window exists (here: no compiled script)
// shows its boxes, then the window ends by itself in order, without the
// "quit?" question: nobody is left to close an empty window.
TEST_F(MainSystemTest, FailedStartupEndsItsWindowWithoutAsking) {
    kolm0::CMainSystem mainSystem(m_table);
    mainSystem.SetFreeSpaceQuery(m_freeSpace);
    ASSERT_FALSE(mainSystem.Init("", 1));
    mainSystem.EndFailedStartup();  // as the program entry does
    EXPECT_FALSE(mainSystem.GetMainWindow().HasWindow());
    EXPECT_TRUE(mainSystem.GetMainWindow().IsQuitSeen());
    const std::vector<std::string> boxes = m_boxes.RecordedTexts();
    EXPECT_FALSE(boxes.empty());
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("ゲームを終了しますか"), std::string::npos) << box;
    EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("WindowSetting.sav")));
}

}  // namespace
