/*
 * Drives CJoystick against fake controllers and checks what it makes of their raw readings. The
 * fixture opens two controllers; a test then sets a reading, calls Update and queries states and
 * axes by controller index. Other tests follow what Update tells the screensaver and cursor
 * listeners, and how devices are opened, acquired, closed and counted. Readings are taken in
 * Update, so a query reflects the last Update and not the fake's current values.
 */
#include <gtest/gtest.h>

#include "main_system/window/disable_screensaver.h"
#include "platform/headless/headless.h"
#include "system_libraries/joystick.h"
#include "system_libraries/tests/fake_game_controllers.h"

namespace {

namespace pw = platform::window;
using ibis::CJoystick;
using testsupport::CFakeGameControllers;

// Counts the joystick's calls on its cursor listener.
class CCountingCursor : public kolm0::IWindowMouseCursor {
public:
    void Update(platform::WindowHandle) override {}
    // The only call that is counted; the rest of the interface is stubbed.
    void HideByInput() override { ++hides; }
    void SetMenuOpen(bool) override {}
    void SetHideByGame(bool) override {}
    bool IsHiddenByGame() const override { return false; }
    void ShowSystemCursor() override {}
    bool SetSetting(int, bool) override { return true; }
    bool GetSetting(int, bool&) const override { return true; }
    bool Load(const std::string&) override { return true; }
    bool Save(const std::string&) override { return true; }
    void SetTimer(ITimer*) override {}
    int hides = 0;
};

// Released at the end of each test, so that the reference count is checked too.
struct JoystickHolder {
    JoystickHolder() : joystick(new CJoystick()) {}
    // A result other than 0 means that someone still holds a reference, or that one was released
    // too often.
    ~JoystickHolder() { EXPECT_EQ(joystick->Release(), 0); }
    CJoystick* joystick;
};

class JoystickTest : public testing::Test {
protected:
    void SetUp() override {
        // Ids 7 and 9 become controller indexes 0 and 1. Readings are set by id, queries are made
        // by index.
        m_pads.attached = {7, 9};
        m_joystick->SetScreensaverListener(&m_screensaver);
        m_joystick->SetCursorListener(&m_cursor);
        ASSERT_TRUE(m_joystick->CreateDevices(platform::kNoWindow));
    }

    // The order of these members matters: the joystick closes its controllers on its last release
    // and holds plain pointers to both listeners, so the fake, the screensaver and the cursor must
    // outlive m_holder. m_joystick is initialized from m_holder and therefore follows it.
    CFakeGameControllers m_pads;
    kolm0::CDisableScreensaver m_screensaver;
    CCountingCursor m_cursor;
    JoystickHolder m_holder;
    CJoystick* m_joystick = m_holder.joystick;
};

struct ReadingCase {
    const char* name;
    pw::GameControllerState reading;
    // States not listed here must read as up, so a case also catches a state that is wrongly set.
    std::vector<int> on;  // the states that read as down
    int axis;
    float value;
};

pw::GameControllerState Stick(std::int32_t x, std::int32_t y) {
    pw::GameControllerState state;
    state.x = x;
    state.y = y;
    return state;
}

// Takes button numbers, not state numbers: button 3 is read back as state 8. The value 0x80 marks
// a button as pressed.
pw::GameControllerState Buttons(std::initializer_list<int> pressed) {
    pw::GameControllerState state;
    for (int button : pressed)
        state.buttons[button] = 0x80;
    return state;
}

pw::GameControllerState Sticks(std::int32_t z, std::int32_t rz) {
    pw::GameControllerState state;
    state.z = z;
    state.rz = rz;
    return state;
}

class JoystickReadingTest : public JoystickTest, public testing::WithParamInterface<ReadingCase> {};

TEST_P(JoystickReadingTest, TurnsAReadingIntoStatesAndAxes) {
    const ReadingCase& c = GetParam();
    // The second controller gets the reading, so a mix-up of indexes would show on the first one,
    // which stays at rest.
    m_pads.readings[9] = c.reading;
    ASSERT_TRUE(m_joystick->Update());
    // Covers states 0 to 36: 0 is never down, 1 to 4 are left, right, up and down, and 5 to 36 are
    // the 32 buttons.
    for (int state = 0; state < 37; ++state) {
        const bool expected = std::find(c.on.begin(), c.on.end(), state) != c.on.end();
        EXPECT_EQ(m_joystick->IsDown(1, state), expected) << "state " << state;
        EXPECT_FALSE(m_joystick->IsDown(0, state)) << "the first controller rests";
    }
    EXPECT_FLOAT_EQ(m_joystick->GetAxis(1, c.axis), c.value);
}

// Both direction limits are exclusive: 21844 is left and 43691 is right, while 21845 and 43690 are
// neither. Axes map 0 to 65535 onto -1 to just under 1 by (v - 32768) / 32768, so 49152 gives
// 16384 / 32768 = 0.5 and 65535 gives 32767 / 32768. Axis 0 is x, 1 is y, 2 is z and 5 is the z
// rotation; axis 3 gives 0 even when z and rz are at their lowest.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickReadingTest,
    testing::Values(
        ReadingCase{"AtRest", Stick(32767, 32767), {}, 0, -1.0f / 32768.0f},
        ReadingCase{"LeftBelow21845", Stick(21844, 32768), {1}, 0, (21844.0f - 32768.0f) / 32768.0f},
        ReadingCase{"Exactly21845IsNeither", Stick(21845, 32768), {}, 0, (21845.0f - 32768.0f) / 32768.0f},
        ReadingCase{"Exactly43690IsNeither", Stick(43690, 32768), {}, 0, (43690.0f - 32768.0f) / 32768.0f},
        ReadingCase{"RightAbove43690", Stick(43691, 32768), {2}, 0, (43691.0f - 32768.0f) / 32768.0f},
        ReadingCase{"UpAtTheEnd", Stick(32768, 0), {3}, 1, -1.0f},
        ReadingCase{"DownAtTheEnd", Stick(32768, 65535), {4}, 1, 32767.0f / 32768.0f},
        ReadingCase{"ButtonsZeroAndThirtyOne", Buttons({0, 31}), {5, 36}, 2, 0.0f},
        ReadingCase{"ZAxis", Sticks(0, 32768), {}, 2, -1.0f},
        ReadingCase{"ZRotationIsAxis5", Sticks(32768, 49152), {}, 5, 0.5f},
        ReadingCase{"Axis3ReadsZero", Sticks(0, 0), {}, 3, 0.0f}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

// Bad indexes are answered, not rejected: up for a state and 0 for an axis. Button 0 of the first
// controller is held, so the false answers do not come from an idle device.
TEST_F(JoystickTest, OutOfRangeControllersAndStatesReadAsUp) {
    m_pads.readings[7] = Buttons({0});
    m_joystick->Update();
    EXPECT_EQ(m_joystick->GetNumof(), 2);
    EXPECT_TRUE(m_joystick->IsDown(0, 5));
    EXPECT_FALSE(m_joystick->IsDown(0, 0));
    EXPECT_FALSE(m_joystick->IsDown(0, 37));
    EXPECT_FALSE(m_joystick->IsDown(0, -1));
    EXPECT_FALSE(m_joystick->IsDown(2, 5));
    EXPECT_FALSE(m_joystick->IsDown(-1, 5));
    EXPECT_EQ(m_joystick->GetAxis(2, 0), 0.0f);
    EXPECT_EQ(m_joystick->GetAxis(-1, 0), 0.0f);
}

TEST_F(JoystickTest, InputKeepsTheScreenAwakeAndHidesTheCursorRestDoesNot) {
    m_pads.readings[7] = Stick(32768 + 6500, 32768);  // 0.198: inside the dead zone
    m_joystick->Update();
    EXPECT_FALSE(m_screensaver.IsDisabled());
    EXPECT_EQ(m_cursor.hides, 0);
    m_pads.readings[7] = Stick(32768 + 6600, 32768);  // 0.201
    m_joystick->Update();
    EXPECT_TRUE(m_screensaver.IsDisabled());
    EXPECT_EQ(m_cursor.hides, 1);
    // A pressed button counts as input too, so the hide count would reach 2 if the listener were
    // still attached.
    m_pads.readings[7] = Buttons({3});
    m_joystick->SetScreensaverListener(nullptr);
    m_joystick->SetCursorListener(nullptr);
    EXPECT_TRUE(m_joystick->Update());  // no listener: nothing told
    EXPECT_EQ(m_cursor.hides, 1);
}

TEST_F(JoystickTest, AControllerThatCannotBeReadHasEveryStateUp) {
    m_pads.readings[7] = Buttons({1});
    m_joystick->Update();
    // The button has to be seen as down first; otherwise the check after the failure would not
    // prove that the old state was cleared.
    ASSERT_TRUE(m_joystick->IsDown(0, 6));
    m_pads.gone.insert(7);
    // One unreadable controller does not make Update fail.
    EXPECT_TRUE(m_joystick->Update());
    EXPECT_FALSE(m_joystick->IsDown(0, 6));
}

TEST_F(JoystickTest, AcquiresAndReleasesTheOpenedControllers) {
    ASSERT_NE(m_joystick->GetDevice(0), nullptr);
    m_joystick->Acquire(true);
    EXPECT_TRUE(m_joystick->GetDevice(0)->IsAcquired());
    EXPECT_TRUE(m_joystick->GetDevice(1)->IsAcquired());
    m_joystick->Acquire(false);
    EXPECT_FALSE(m_joystick->GetDevice(1)->IsAcquired());
    // Opening again closes the old devices first.
    ASSERT_TRUE(m_joystick->CreateDevices(platform::kNoWindow));
    // Both first devices were closed, in index order, and the count of 2 shows that the reopened
    // ones replaced them instead of being added.
    EXPECT_EQ(m_pads.closed, (std::vector<std::uint32_t>{7, 9}));
    EXPECT_EQ(m_joystick->GetNumof(), 2);
    m_joystick->ReleaseDevices();
    EXPECT_EQ(m_joystick->GetNumof(), 0);
    EXPECT_TRUE(m_pads.open.empty());
}

TEST_F(JoystickTest, DisabledItOpensAndReadsNothingAndSucceeds) {
    // SetUp has already opened two controllers, so they are released before support is switched
    // off.
    m_joystick->ReleaseDevices();
    m_joystick->SetEnabled(false);
    // SetUp's own opening is in this count, hence the comparison with a baseline. No Update has
    // run yet, so the reads below can be compared with 0.
    const int opens = m_pads.openCalls;
    EXPECT_TRUE(m_joystick->CreateDevices(platform::kNoWindow));
    EXPECT_EQ(m_pads.openCalls, opens);
    EXPECT_EQ(m_joystick->GetNumof(), 0);
    EXPECT_TRUE(m_joystick->Update());
    EXPECT_EQ(m_pads.reads, 0);
}

TEST_F(JoystickTest, ControllerSupportThatFailsLeavesNoJoystick) {
    m_pads.failOpen = true;
    EXPECT_FALSE(m_joystick->CreateDevices(platform::kNoWindow));
    // The two controllers from SetUp are gone as well: a failed CreateDevices leaves an empty
    // list, and Update on that list succeeds.
    EXPECT_EQ(m_joystick->GetNumof(), 0);
    EXPECT_TRUE(m_joystick->Update());
}

TEST(JoystickLifetimeTest, TheLastReleaseClosesTheControllers) {
    CFakeGameControllers pads;
    pads.attached = {3};
    auto* joystick = new CJoystick();
    ASSERT_TRUE(joystick->CreateDevices(platform::kNoWindow));
    // The count starts at 1 for the creator, so AddRef gives 2. The first Release leaves the
    // controller open and the second closes it.
    EXPECT_EQ(joystick->AddRef(), 2);
    EXPECT_EQ(joystick->Release(), 1);
    EXPECT_TRUE(pads.closed.empty());
    EXPECT_EQ(joystick->Release(), 0);
    EXPECT_EQ(pads.closed, (std::vector<std::uint32_t>{3}));
}

TEST(JoystickHeadlessTest, HeadlessThereAreNoControllersAndAllSucceeds) {
    // No fake is installed in this test, so it runs against the platform layer itself and is
    // meaningful only in headless mode.
    if (!platform::dialog::HeadlessRequested())
        GTEST_SKIP() << "VELTORUN_HEADLESS=1 is not set";
    JoystickHolder holder;
    EXPECT_TRUE(holder.joystick->CreateDevices(platform::kNoWindow));
    EXPECT_EQ(holder.joystick->GetNumof(), 0);
    holder.joystick->Acquire(true);
    EXPECT_TRUE(holder.joystick->Update());
    EXPECT_FALSE(holder.joystick->IsDown(0, 5));
}

}  // namespace
