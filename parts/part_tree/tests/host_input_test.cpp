/*
 * Checks the input that parts read from their host: cursor, wheel, screen size and keys. Fake
 * devices handed out by a test main system show when the input binds, what it keeps once bound and
 * what it looks up afresh at each read. Part models take their screen size from the installed host
 * input, so they are checked along with it. Key state is tested separately against a real window,
 * where window activity and mouse position also decide the answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "parts/part_tree/gui_model.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/main_system_input.h"
#include "parts/tests/host_input_fixture.h"
#include "platform/window/messages.h"
#include "testing/input_test_window.h"
#include "testing/test_main_system.h"

namespace {

using namespace partsengine;

// The window's input interfaces, answering what the test sets.
class CHostTestInputDevice final : public IInputDevice {
public:
    // Leaves x and y untouched when it fails, so a caller cannot rely on them without checking the
    // result.
    bool GetCursorPos(int* x, int* y) override {
        if (!m_onScreen)
            return false;
        *x = m_x;
        *y = m_y;
        return true;
    }
    bool m_onScreen = true;
    int m_x = 0;
    int m_y = 0;
};

class CHostTestWheel final : public IMouseWheel {
public:
    void Clear() override { m_forward = m_backward = 0; }
    int GetForwardCount() override { return m_forward; }
    int GetBackwardCount() override { return m_backward; }
    int m_forward = 0;
    int m_backward = 0;
};

class CHostTestActivity final : public IWindowActiveState {
public:
    bool IsWindowActive() override { return m_active; }
    bool m_active = true;
};

class MainSystemInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        // Each fake is cast to its interface before it is stored, so the address kept is that of
        // the interface the input will ask for.
        m_system.m_services[mainsystem::kIID_IInputDevice] = static_cast<IInputDevice*>(&m_device);
        m_system.m_services[mainsystem::kIID_IMouseWheel] = static_cast<IMouseWheel*>(&m_wheel);
        m_system.m_services[mainsystem::kIID_IWindowActiveState] =
            static_cast<IWindowActiveState*>(&m_activity);
    }
    void TearDown() override { mainsystem::Destroy(); }

    // Every read a part makes, as one line.
    static std::string Reads(IHostInput& input) {
        // Everything starts at -1, a value the tests do not set. The screen size is printed even
        // when its read fails, so the expected 0x0 proves that a failed read writes zeros.
        int x = -1, y = -1, forward = -1, backward = -1, width = -1, height = -1;
        const bool cursor = input.GetCursorPos(x, y);
        const bool wheel = input.GetWheel(forward, backward);
        const bool screen = input.GetScreenSize(width, height);
        std::string line = cursor ? "cursor " + std::to_string(x) + "," + std::to_string(y) : "no cursor";
        line += wheel ? " wheel " + std::to_string(forward) + "," + std::to_string(backward) : " no wheel";
        line += screen ? " screen " : " no screen ";
        return line + std::to_string(width) + "x" + std::to_string(height);
    }

    testsupport::CTestMainSystem m_system;
    CHostTestInputDevice m_device;
    CHostTestWheel m_wheel;
    CHostTestActivity m_activity;
};

TEST_F(MainSystemInputTest, NothingIsReadUntilTheDeviceAndTheWindowActivityAreThere) {
    const GUID device = mainsystem::kIID_IInputDevice;
    const GUID activity = mainsystem::kIID_IWindowActiveState;
    m_device.m_x = 7;
    m_device.m_y = 9;
    m_wheel.m_forward = 2;
    // Each row takes away one thing needed for binding. An empty list stands for the row without a
    // main system; the other two withhold a single interface.
    for (const auto& [name, missing] : std::vector<std::pair<const char*, std::vector<GUID>>>{
             {"no main system", {}}, {"no input device", {device}}, {"no window activity", {activity}}}) {
        SCOPED_TRACE(name);
        const bool registered = missing.empty();
        if (registered)
            mainsystem::Destroy();
        m_system.m_missing = missing;
        // A new input for each row, because a bound one keeps its devices and would hide the
        // missing piece.
        CMainSystemInput input;
        EXPECT_EQ(Reads(input), "no cursor no wheel no screen 0x0");
        EXPECT_FALSE(input.IsBound());
        // A later read tries again.
        if (registered) {
            ASSERT_TRUE(mainsystem::Create());
            ASSERT_TRUE(mainsystem::Register(&m_system));
        }
        m_system.m_missing.clear();
        // The same input object must now bind on this read, giving the cursor at 7,9 and two
        // forward notches. The screen still reads 0x0, since no main window is registered under
        // the interface it needs.
        EXPECT_EQ(Reads(input), "cursor 7,9 wheel 2,0 no screen 0x0");
        EXPECT_TRUE(input.IsBound());
    }
}

TEST_F(MainSystemInputTest, BoundDevicesAreKeptAndTheWheelMayBeMissing) {
    CMainSystemInput input;
    m_device.m_x = 30;
    m_device.m_y = 40;
    m_wheel.m_backward = 3;
    EXPECT_EQ(Reads(input), "cursor 30,40 wheel 0,3 no screen 0x0");
    m_device.m_onScreen = false;
    // The cursor read fails while the input stays bound, so the wheel still answers.
    EXPECT_EQ(Reads(input), "no cursor wheel 0,3 no screen 0x0");
    // Bound once, the input reads the devices it took even when the main
    // system no longer hands them out.
    m_device.m_onScreen = true;
    m_system.m_missing = {mainsystem::kIID_IInputDevice, mainsystem::kIID_IMouseWheel,
                          mainsystem::kIID_IWindowActiveState};
    EXPECT_EQ(Reads(input), "cursor 30,40 wheel 0,3 no screen 0x0");

    m_system.m_missing = {mainsystem::kIID_IMouseWheel};
    // A second input is needed, as the first already holds its wheel. Without one it still counts
    // as bound, and only the wheel read fails.
    CMainSystemInput withoutWheel;
    EXPECT_EQ(Reads(withoutWheel), "cursor 30,40 no wheel no screen 0x0");
    EXPECT_TRUE(withoutWheel.IsBound());
}

TEST_F(MainSystemInputTest, TheScreenSizeIsTheMainWindowsAtEachRead) {
    auto* window = static_cast<IMainWindow3*>(m_system.m_recorded.Find(mainsystem::kIID_MainWindow4));
    ASSERT_NE(window, nullptr);
    // The recorded window is found under another interface, so it is cast to IMainWindow2 before
    // being registered under that one's identifier.
    m_system.m_services[mainsystem::kIID_MainWindow2] = static_cast<IMainWindow2*>(window);
    m_system.m_recorded.m_width = 800;
    m_system.m_recorded.m_height = 600;
    // The screen needs no input device.
    m_system.m_missing = {mainsystem::kIID_IInputDevice};
    partstest::CInstalledHostInput installed;
    EXPECT_EQ(Reads(installed.Get()), "no cursor no wheel screen 800x600");

    // Part models are made for the screen the host input reports now.
    m_system.m_recorded.m_width = 1024;
    m_system.m_recorded.m_height = 768;
    // Constructed after the size changed, so it must show 1024x768 and not the 800x600 read
    // earlier.
    const CGUIModel model;
    EXPECT_EQ(model.m_projection.m_screenWidth, 1024);
    EXPECT_EQ(model.m_projection.m_screenHeight, 768);

    // Unlike the bound devices, the window is looked up at each read: once it is withheld, both
    // the read and a new model fall back to 0.
    m_system.m_missing.push_back(mainsystem::kIID_MainWindow2);
    EXPECT_EQ(Reads(installed.Get()), "no cursor no wheel no screen 0x0");
    EXPECT_EQ(CGUIModel().m_projection.m_screenWidth, 0);
}

TEST(HostInputTest, WithoutAHostNothingIsReadAndModelsHaveNoScreen) {
    partsengine::SetHostInput(nullptr);
    // The sizes start at 5 to show that a read without a host overwrites them with 0.
    int x = 5, y = 5, width = 5, height = 5, forward = 0, backward = 0;
    EXPECT_FALSE(GetHostInput().GetCursorPos(x, y));
    EXPECT_FALSE(GetHostInput().GetWheel(forward, backward));
    EXPECT_FALSE(GetHostInput().IsKeyDown(platform::window::vk::kLButton));
    EXPECT_FALSE(GetHostInput().GetScreenSize(width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(CGUIModel().m_projection.m_screenWidth, 0);

    // Nothing else installs it: constructing the scripted input is enough for new models to use
    // its size.
    partstest::CScriptedHostInput scripted;
    scripted.m_width = 640;
    scripted.m_height = 480;
    EXPECT_EQ(CGUIModel().m_projection.m_screenHeight, 480);
}

// Keys through the real window. Each row: what is injected, then whether
// the key reads as down.
struct HostKeyCase {
    const char* name;
    bool active;
    int key;     // pressed through the keyboard (0: none)
    int button;  // pressed with the mouse at (x, y) (-1: none)
    int x, y;
    int asked;
    bool down;
};

class MainSystemInputKeyTest : public testing::TestWithParam<HostKeyCase> {
protected:
    testsupport::CInputTestWindow m_window;
};

// Presses what the row names, pumps, and compares the asked key with the expected state. The
// release is pumped as well, and after it the key must read as up in every row, so no held key is
// left behind.
TEST_P(MainSystemInputKeyTest, ReadsTheWindowsKeyState) {
    const HostKeyCase& c = GetParam();
    ASSERT_TRUE(m_window.Ok());
    CMainSystemInput input;
    m_window.Activate(c.active);
    if (c.key)
        m_window.KeyDown(c.key);
    if (c.button >= 0)
        m_window.ButtonDown(c.button, c.x, c.y);
    m_window.Pump();
    EXPECT_EQ(input.IsKeyDown(c.asked), c.down);
    if (c.key)
        m_window.KeyUp(c.key);
    if (c.button >= 0)
        m_window.ButtonUp(c.button, c.x, c.y);
    m_window.Pump();
    EXPECT_FALSE(input.IsKeyDown(c.asked));
}

namespace hostvk = platform::window::vk;

// Beyond plain presses, the rows fix the limits: 0x78 (120) counts as a key while 121 and 135 read
// as up even when pressed, an inactive window reports nothing down, and a button pressed at x -5
// does not count. Button 0 is the left one and button 1 the right.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainSystemInputKeyTest,
    testing::Values(HostKeyCase{"SpaceHeld", true, hostvk::kSpace, -1, 0, 0, hostvk::kSpace, true},
                    HostKeyCase{"OtherKeyUp", true, hostvk::kSpace, -1, 0, 0, 'A', false},
                    HostKeyCase{"WindowInactive", false, hostvk::kSpace, -1, 0, 0, hostvk::kSpace, false},
                    HostKeyCase{"F9Counts", true, 0x78, -1, 0, 0, 0x78, true},
                    HostKeyCase{"F10NeverDown", true, 121, -1, 0, 0, 121, false},
                    HostKeyCase{"F24NeverDown", true, 135, -1, 0, 0, 135, false},
                    HostKeyCase{"RightButtonOnScreen", true, 0, 1, 10, 10, hostvk::kRButton, true},
                    HostKeyCase{"LeftButtonOffScreen", true, 0, 0, -5, 10, hostvk::kLButton, false},
                    HostKeyCase{"LeftButtonInactive", false, 0, 0, 10, 10, hostvk::kLButton, false}),
    [](const testing::TestParamInfo<HostKeyCase>& info) { return info.param.name; });

}  // namespace
