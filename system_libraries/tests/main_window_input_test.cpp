#include <gtest/gtest.h>

#include <string>

#include "foundation/threads/clock.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "main_system/main_system.h"
#include "platform/window/window.h"
#include "system_libraries/ibis_input_engine.h"
#include "system_libraries/joystick.h"
#include "system_libraries/tests/fake_game_controllers.h"
#include "system_libraries/tests/input_service_wiring.h"
#include "testing/input_test_window.h"

// The main window with the input service's cursor and joystick, wired as the
// program wires them: activation, keys, menus, the 200 ms tick, the cursor
// proxies, IJoystick by GUID, and the settings file at the start and end.
namespace {

namespace pw = platform::window;

std::uint32_t g_windowNow = 5000;
std::uint32_t WindowTestClock() {
    return g_windowNow;
}

using systemlibrariestest::WireInputService;

// The clock and the controllers are in place before the window is made.
struct Environment {
    Environment() {
        g_windowNow = 5000;
        common::SetTimeSource(&WindowTestClock);
        pads.attached = {11};
    }
    ~Environment() { common::SetTimeSource(nullptr); }
    testsupport::CFakeGameControllers pads;
};

class MainWindowInputTest : public testing::Test {
protected:
    explicit MainWindowInputTest(const std::string& settings = "UseJoypad = true\n")
        : m_window(settings, &WireInputService) {}
    void SetUp() override {
        ASSERT_TRUE(m_window.Ok());
        // A reset's component creation: a new input engine, attached to the window.
        ASSERT_TRUE(ibis::Create());
        ASSERT_TRUE(m_window.Window().AttachComponents());
        m_cursor = ibis::GetInputEngine()->GetMouseCursor();
        m_hwnd = m_window.Window().GetHWND();
        m_baseCount = pw::GetCursorDisplayCount();
        m_window.Activate(true);
        m_window.MoveMouse(50, 50);
        m_window.Pump();
        // Input hides the cursor at most once a second, counted from the start.
        g_windowNow += 1000;
    }
    void TearDown() override {
        m_window.End();
        ibis::Destroy();
    }
    template <typename T>
    T* Query(const GUID& id) {
        return static_cast<T*>(m_window.System().QueryInterface(id));
    }
    int HostCount() const { return pw::GetCursorDisplayCount() - m_baseCount; }
    // The settings file in the game's save-data folder (system path).
    std::string SettingsFile() {
        return common::AppendBackslash(m_window.System().GetPath().GetSavePath()) +
               "SaveData\\MouseCursorSetting.sav";
    }

    Environment m_environment;
    testsupport::CInputTestWindow m_window;
    ibis::CMouseCursor* m_cursor = nullptr;
    platform::WindowHandle m_hwnd = platform::kNoWindow;
    int m_baseCount = 0;
};

TEST_F(MainWindowInputTest, TheJoystickIsOpenedOnTheWindowAndHandedOutWithAReference) {
    auto* joystick = Query<IJoystick>(mainsystem::kIID_IJoystick);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(static_cast<kolm0::IWindowJoystick*>(joystick), m_window.Window().GetJoystick());
    EXPECT_EQ(joystick->GetNumof(), 1);
    // The window's reference and the one just handed out.
    EXPECT_EQ(joystick->AddRef(), 3);
    EXPECT_EQ(joystick->Release(), 2);
    EXPECT_EQ(joystick->Release(), 1);

    auto* concrete = static_cast<ibis::CJoystick*>(m_window.Window().GetJoystick());
    m_window.Activate(false);
    m_window.Pump();
    EXPECT_FALSE(concrete->GetDevice(0)->IsAcquired());
    m_window.Activate(true);
    m_window.Pump();
    EXPECT_TRUE(concrete->GetDevice(0)->IsAcquired());
}

TEST_F(MainWindowInputTest, JoystickInputKeepsTheScreenAwakeAndHidesTheCursor) {
    ASSERT_TRUE(Query<IMouseCursorConfig>(mainsystem::kIID_IMouseCursorConfig)->Set(1, 1));
    m_environment.pads.readings[11].buttons[2] = 0x80;
    // The input engine reaches the joystick through its binding.
    ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
    ASSERT_TRUE(engine->Bind());
    ASSERT_NE(engine->GetJoystick(), nullptr);
    ASSERT_TRUE(engine->GetJoystick()->Update());
    EXPECT_TRUE(engine->GetJoystick()->IsDown(0, 7));
    EXPECT_TRUE(m_window.Window().GetDisableScreensaver().IsDisabled());
    m_window.Window().OnTimerTick();
    EXPECT_FALSE(pw::IsScreenSaverAllowed(m_hwnd));
    EXPECT_TRUE(m_cursor->IsInputHidden());
    EXPECT_EQ(HostCount(), -1);
}

TEST_F(MainWindowInputTest, TheEndClosesTheControllersAndReleasesTheJoystick) {
    m_window.End();
    EXPECT_EQ(m_environment.pads.closed, (std::vector<std::uint32_t>{11}));
    EXPECT_EQ(m_window.Window().GetJoystick(), nullptr);
    EXPECT_EQ(Query<IJoystick>(mainsystem::kIID_IJoystick), nullptr);
}

TEST_F(MainWindowInputTest, KeysMenusAndTheTickDriveTheCursor) {
    IMouseCursorConfig* config = Query<IMouseCursorConfig>(mainsystem::kIID_IMouseCursorConfig);
    ASSERT_TRUE(config->Set(0, 1));
    ASSERT_TRUE(config->Set(1, 1));
    EXPECT_FALSE(config->Set(3, 1));
    int value = 0;
    ASSERT_TRUE(config->Get(1, &value));
    EXPECT_EQ(value, 1);

    // A key over the client hides it for the keyboard; a move shows it again.
    m_window.KeyDown('A');
    m_window.KeyUp('A');
    m_window.Pump();
    EXPECT_TRUE(m_cursor->IsInputHidden());
    EXPECT_EQ(HostCount(), -1);
    m_window.MoveMouse(60, 50);
    m_window.Pump();
    EXPECT_EQ(HostCount(), 0);

    // The tick measures the rest.
    g_windowNow += 3000;
    m_window.Window().OnTimerTick();
    EXPECT_TRUE(m_cursor->IsIdleHidden());
    EXPECT_EQ(HostCount(), -1);

    // An open menu always shows it.
    m_window.Window().OnMessage(m_hwnd, pw::msg::kMenuSelect, 0x00100000, 1);
    EXPECT_TRUE(m_cursor->IsMenuOpen());
    m_window.Window().OnTimerTick();
    EXPECT_EQ(HostCount(), 0);
    m_window.Window().OnMessage(m_hwnd, pw::msg::kMenuSelect, 0xFFFFFFFF, 0);
    EXPECT_FALSE(m_cursor->IsMenuOpen());
}

TEST_F(MainWindowInputTest, TheGamesHideGoesThroughItsProxyAndEndsWithTheRun) {
    IHideMouseCursorByGame* hide = Query<IHideMouseCursorByGame>(mainsystem::kIID_IHideMouseCursorByGame);
    hide->SetHide(true);
    EXPECT_TRUE(hide->IsHidden());
    EXPECT_EQ(HostCount(), -1);
    ASSERT_TRUE(Query<IMouseCursorConfig>(mainsystem::kIID_IMouseCursorConfig)->Set(2, 1));
    m_window.End();
    // The orderly end shows the cursor, lets go of it and keeps its settings.
    EXPECT_EQ(HostCount(), 0);
    EXPECT_FALSE(hide->IsHidden());
    int value = 1;
    EXPECT_FALSE(Query<IMouseCursorConfig>(mainsystem::kIID_IMouseCursorConfig)->Get(2, &value));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(filesystem::LoadFile(SettingsFile(), bytes));
    const std::vector<std::uint8_t> expected{'W', 'M', 'C', 0, 2, 0, 0, 0, 0, 0,
                                             0,   0,   0,   0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST_F(MainWindowInputTest, EachAttachmentLoadsTheSavedSettings) {
    // A reset saves the settings as they stand (all off) ...
    m_window.Window().PrepareReset();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(filesystem::LoadFile(SettingsFile(), bytes));
    EXPECT_EQ(bytes.size(), 20u);
    // ... and the next attachment loads what the file then holds.
    const std::vector<std::uint8_t> file{'W', 'M', 'C', 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_TRUE(filesystem::SaveFile(file, SettingsFile()));
    ASSERT_TRUE(ibis::Create());
    ASSERT_TRUE(m_window.Window().AttachComponents());
    IMouseCursorConfig* config = Query<IMouseCursorConfig>(mainsystem::kIID_IMouseCursorConfig);
    int values[3] = {-1, -1, -1};
    for (int kind = 0; kind < 3; ++kind)
        ASSERT_TRUE(config->Get(kind, &values[kind]));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 1);
}

// Without "UseJoypad = true" the joystick exists but reads nothing.
class MainWindowWithoutJoypadTest : public MainWindowInputTest {
protected:
    MainWindowWithoutJoypadTest() : MainWindowInputTest("") {}
};

TEST_F(MainWindowWithoutJoypadTest, TheJoystickOpensNoController) {
    auto* joystick = Query<IJoystick>(mainsystem::kIID_IJoystick);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->GetNumof(), 0);
    EXPECT_EQ(m_environment.pads.openCalls, 0);
    EXPECT_TRUE(joystick->Update());
    EXPECT_EQ(m_environment.pads.reads, 0);
    joystick->Release();
}

}  // namespace
