/*
 * Checks how the input engine reads keys, mouse buttons, the wheel and the cursor from the main
 * window. Events are injected into a test window and take effect only when its messages are
 * pumped, so each test injects, pumps and then asks the engine. Whether the window is active and
 * whether the mouse is on the game screen decide what counts. A second group of key tests pumps
 * one pass at a time, to follow a short press from frame to frame.
 */
#include <gtest/gtest.h>

#include "foundation/app.h"
#include "platform/window/messages.h"
#include "system_libraries/ibis_input_engine.h"
#include "testing/input_test_window.h"

namespace {

namespace vk = platform::window::vk;

class IbisInputEngineTest : public testing::Test {
protected:
    void SetUp() override {
        // The window must be usable before the engine is created, since the engine takes its
        // interfaces from it.
        ASSERT_TRUE(m_window.Ok());
        ASSERT_TRUE(ibis::Create());
    }
    void TearDown() override { ibis::Destroy(); }

    testsupport::CInputTestWindow m_window;
};

// Uses no fixture, because the test window must not exist here. First there is no engine at all,
// then an engine without a main system to bind to; in both states a key reads as up.
TEST(IbisInputEngineBindTest, StaysUnboundWithoutMainSystemOrEngine) {
    ibis::Destroy();
    EXPECT_FALSE(ibis::IsKeyDown('A'));
    mainsystem::Destroy();
    // Creating the engine succeeds even without a main system; it is binding that fails.
    ASSERT_TRUE(ibis::Create());
    EXPECT_FALSE(ibis::GetInputEngine()->Bind());
    EXPECT_FALSE(ibis::IsKeyDown('A'));
    ibis::Destroy();
}

TEST_F(IbisInputEngineTest, BindsToTheMainWindowsInterfaces) {
    ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
    ASSERT_TRUE(engine->Bind());
    EXPECT_TRUE(engine->IsBound());
    EXPECT_EQ(engine->GetInputDevice(), &m_window.Window().GetInputDevice());
    EXPECT_EQ(engine->GetMouseWheel(), &m_window.Window().GetMouseWheel());
    EXPECT_EQ(engine->GetWindowActiveState(), &m_window.Window().GetActiveState());
    // Binding again while bound is a success too, so callers needn't check first.
    EXPECT_TRUE(engine->Bind());
}

// Each row: what is injected, then whether the key reads as down.
struct KeyCase {
    const char* name;
    bool active;
    int key;     // pressed through the keyboard (0: none)
    int button;  // pressed with the mouse at (x, y) (-1: none)
    int x, y;
    int asked;
    bool down;
};

class IbisKeyTest : public IbisInputEngineTest, public testing::WithParamInterface<KeyCase> {};

// The engine isn't bound explicitly here: IsKeyDown has to work straight after Create.
TEST_P(IbisKeyTest, ReadsTheWindowsKeyState) {
    const KeyCase& c = GetParam();
    m_window.Activate(c.active);
    if (c.key)
        m_window.KeyDown(c.key);
    if (c.button >= 0)
        m_window.ButtonDown(c.button, c.x, c.y);
    // Until this pump the injected events are only queued, and the key state is still the old one.
    m_window.Pump();
    EXPECT_EQ(ibis::IsKeyDown(c.asked), c.down);
    if (c.key)
        m_window.KeyUp(c.key);
    if (c.button >= 0)
        m_window.ButtonUp(c.button, c.x, c.y);
    m_window.Pump();
    // After the release the key must read as up in every row, including those where it never read
    // as down.
    EXPECT_FALSE(ibis::IsKeyDown(c.asked));
}

// Buttons 0, 1 and 2 are left, right and middle. Of the function keys, F9 (0x78 = 120) is read,
// while F10 (121) and F24 (135) stay up even when pressed. A button pressed at x = -5 lies outside
// the game screen and doesn't count, and in an inactive window neither keys nor buttons do.
INSTANTIATE_TEST_SUITE_P(
    Cases, IbisKeyTest,
    testing::Values(KeyCase{"SpaceHeld", true, vk::kSpace, -1, 0, 0, vk::kSpace, true},
                    KeyCase{"OtherKeyUp", true, vk::kSpace, -1, 0, 0, 'A', false},
                    KeyCase{"WindowInactive", false, vk::kSpace, -1, 0, 0, vk::kSpace, false},
                    KeyCase{"F9Counts", true, 0x78, -1, 0, 0, 0x78, true},
                    KeyCase{"F10NeverDown", true, 121, -1, 0, 0, 121, false},
                    KeyCase{"F24NeverDown", true, 135, -1, 0, 0, 135, false},
                    KeyCase{"LeftButtonOnScreen", true, 0, 0, 10, 10, vk::kLButton, true},
                    KeyCase{"RightButtonOnScreen", true, 0, 1, 10, 10, vk::kRButton, true},
                    KeyCase{"MiddleButtonOnScreen", true, 0, 2, 10, 10, vk::kMButton, true},
                    KeyCase{"LeftButtonOffScreen", true, 0, 0, -5, 10, vk::kLButton, false},
                    KeyCase{"LeftButtonInactive", false, 0, 0, 10, 10, vk::kLButton, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A press and its release that arrive between two frames (a touchpad tap,
// `xdotool click`, a key tapped quickly): the game's frame reads the key as
// down once, and the next frame as up. One pump pass a frame, as the script
// calls system.PumpMessages once a frame.
struct QuickCase {
    const char* name;
    int key;     // pressed through the keyboard (0: none)
    int button;  // pressed with the mouse at (10, 10) (-1: none)
    int asked;
};

class IbisQuickPressTest : public IbisInputEngineTest, public testing::WithParamInterface<QuickCase> {};

TEST_P(IbisQuickPressTest, PressAndReleaseInOneFrameReadAsOneFrameDown) {
    const QuickCase& c = GetParam();
    m_window.Activate(true);
    // The mouse is placed on the game screen and the window activated in an earlier pump, so that
    // the frames below contain nothing but the press and its release.
    m_window.MoveMouse(10, 10);
    m_window.Pump();
    ASSERT_FALSE(ibis::IsKeyDown(c.asked));
    if (c.key) {
        m_window.KeyDown(c.key);
        m_window.KeyUp(c.key);
    } else {
        m_window.ButtonDown(c.button, 10, 10);
        m_window.ButtonUp(c.button, 10, 10);
    }
    // Frame 1: the press.
    ASSERT_TRUE(m_window.Window().PumpMessages());
    EXPECT_TRUE(ibis::IsKeyDown(c.asked));
    // Frame 2: the release.
    ASSERT_TRUE(m_window.Window().PumpMessages());
    EXPECT_FALSE(ibis::IsKeyDown(c.asked));
    // And it stays up.
    ASSERT_TRUE(m_window.Window().PumpMessages());
    EXPECT_FALSE(ibis::IsKeyDown(c.asked));
}

INSTANTIATE_TEST_SUITE_P(Cases, IbisQuickPressTest,
                         testing::Values(QuickCase{"LeftButton", 0, 0, vk::kLButton},
                                         QuickCase{"RightButton", 0, 1, vk::kRButton},
                                         QuickCase{"Space", vk::kSpace, -1, vk::kSpace},
                                         QuickCase{"Return", vk::kReturn, -1, vk::kReturn}),
                         [](const testing::TestParamInfo<QuickCase>& info) { return info.param.name; });

TEST_F(IbisInputEngineTest, WheelCountsWholeNotchesBothWays) {
    ASSERT_TRUE(ibis::GetInputEngine()->Bind());
    IMouseWheel* wheel = ibis::GetInputEngine()->GetMouseWheel();
    ASSERT_NE(wheel, nullptr);
    // Sets both counts to zero first, so that only the notches injected below are measured.
    wheel->Clear();
    m_window.Activate(true);
    m_window.Wheel(2);
    m_window.Wheel(-1);
    m_window.Pump();
    // The directions are counted apart: two notches forward and one back give 2 and 1, not a net
    // 1.
    EXPECT_EQ(wheel->GetForwardCount(), 2);
    EXPECT_EQ(wheel->GetBackwardCount(), 1);
    wheel->Clear();
    EXPECT_EQ(wheel->GetForwardCount(), 0);
}

TEST_F(IbisInputEngineTest, CursorOnlyOnTheGameScreenOfTheActiveWindow) {
    ASSERT_TRUE(ibis::GetInputEngine()->Bind());
    IInputDevice* device = ibis::GetInputEngine()->GetInputDevice();
    int x = -1;
    int y = -1;
    // The mouse is moved before the window is active. The position is refused for now but
    // remembered: after activation it reads 30, 40 without another move.
    m_window.MoveMouse(30, 40);
    m_window.Pump();
    EXPECT_FALSE(device->GetCursorPos(&x, &y));  // not active yet
    m_window.Activate(true);
    m_window.Pump();
    ASSERT_TRUE(device->GetCursorPos(&x, &y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    // Columns run from 0 to the width minus 1, so x equal to the width is the first position off
    // the screen.
    m_window.MoveMouse(m_window.Window().GetGameWidth(), 40);
    m_window.Pump();
    EXPECT_FALSE(device->GetCursorPos(&x, &y));
}

}  // namespace
