// The "IbisInputEngine" dispatcher on the real main window in process, with
// one fake game controller attached: cursor, wheel, hide-by-game, keys and
// the joystick read once a frame.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "foundation/app.h"
#include "foundation/threads/clock.h"
#include "system_libraries/ibis_input_engine.h"
#include "system_libraries/joystick.h"
#include "system_libraries/tests/fake_game_controllers.h"
#include "system_libraries/tests/input_service_wiring.h"
#include "testing/input_test_window.h"

namespace {

using kolm3vm::HLLCell;

using systemlibrariestest::WireInputService;

// Input hides the cursor at most once a second: the clock starts past that.
std::uint32_t g_ibisNow = 5000;
// Time stands still unless a test adds to g_ibisNow, so whatever depends on elapsed time gives the
// same result on each run.
std::uint32_t IbisTestClock() {
    return g_ibisNow;
}

// The clock and the controller are in place before the window is made.
struct Pads {
    Pads() {
        common::SetTimeSource(&IbisTestClock);
        // 11 is the controller's id and the key into the fake's readings. Library calls name the
        // same controller by its index, 0.
        pads.attached = {11};
    }
    ~Pads() { common::SetTimeSource(nullptr); }
    testsupport::CFakeGameControllers pads;
};

class IbisLibraryTest : public testing::Test {
public:
    // The settings text turns joystick support on, and WireInputService supplies the engine's
    // cursor and a new CJoystick to the window's component services.
    IbisLibraryTest() : m_window("UseJoypad = true\n", &WireInputService) {}
    void SetUp() override {
        ASSERT_TRUE(m_window.Ok());
        // The wired getMouseCursor answers null while no engine exists, so the engine is created
        // before the window attaches its components.
        ASSERT_TRUE(ibis::Create());
        ASSERT_TRUE(m_window.Window().AttachComponents());
        m_window.Activate(true);
        // A known starting position: CursorWheelAndHideByGame expects to read back exactly 100 and
        // 50.
        m_window.MoveMouse(100, 50);
        m_window.Pump();
    }
    void TearDown() override {
        // The window ends while the engine still exists, because the wiring handed it a raw
        // pointer to the engine's own cursor.
        m_window.End();
        ibis::Destroy();
    }
    // Runs the operation; the result cell starts as a marker.
    bool Run(int op, std::initializer_list<HLLCell> args = {}) {
        std::vector<HLLCell> block(args);
        // Pads the block with zeros to four slots, so an operation called with fewer arguments
        // still has readable cells. More than four arguments would be cut off here.
        block.resize(4, 0);
        // An operation without a result leaves this marker in place, which is how the tests tell
        // "wrote nothing" from "wrote 0".
        m_result = 0x5A5A5A5A;
        return ibis::HLLDispatch(op, block.data(), &m_result);
    }
    int Result() const { return static_cast<int>(static_cast<std::uint32_t>(m_result)); }
    // Op 11 answers with a float's bit pattern in the low 32 bits of the cell. The bits are
    // reinterpreted; a numeric conversion would give a wrong value.
    float FloatResult() const { return std::bit_cast<float>(static_cast<std::uint32_t>(m_result)); }
    // Going through uint32 avoids sign extension: -1 becomes 0xFFFFFFFF with any higher bits of
    // the cell zero.
    static HLLCell Int(int value) { return static_cast<HLLCell>(static_cast<std::uint32_t>(value)); }
    static HLLCell Ref(int* cell) { return reinterpret_cast<HLLCell>(cell); }
    // The key stays down after this, since no KeyUp follows; the held-key cases depend on that.
    void Press(int key) {
        m_window.KeyDown(key);
        m_window.Pump();
    }
    // Presses button 0 at a point with negative coordinates. The table's last case then expects
    // key code 1 to read as up.
    void MoveOff() {
        m_window.MoveMouse(-20, -20);
        m_window.ButtonDown(0, -20, -20);
        m_window.Pump();
    }

    // Declared before m_window so that the clock and the fake controller are built first and
    // destroyed last.
    Pads m_pads;
    testsupport::CInputTestWindow m_window;
    HLLCell m_result = 0;
};

// One row: the controller's reading or a held key, then one call and its answer.
struct Case {
    const char* name;
    // May be null, for a case that asks about the state SetUp leaves. The fixture's members are
    // public so that these lambdas can call Press and MoveOff.
    std::function<void(IbisLibraryTest&, platform::window::GameControllerState&)> setUp;
    int op, a0, a1;
    // Holds integer answers as well; the test casts it back to int for every operation except 11.
    float expected;
};

class IbisLibraryCaseTest : public IbisLibraryTest, public testing::WithParamInterface<Case> {};

// The reading is changed before the first library call, because a reading once taken is kept for
// the rest of the frame.
TEST_P(IbisLibraryCaseTest, Answers) {
    const Case& c = GetParam();
    platform::window::GameControllerState& state = m_pads.pads.readings[11];
    if (c.setUp)
        c.setUp(*this, state);
    ASSERT_TRUE(Run(c.op, {Int(c.a0), Int(c.a1)}));
    if (c.op == 11)
        EXPECT_NEAR(FloatResult(), c.expected, 1e-6);
    else
        EXPECT_EQ(Result(), static_cast<int>(c.expected));
}

using State = platform::window::GameControllerState;
// Op 10 takes a controller index and a state, op 11 a controller index and an axis. Left needs x
// below 21845 and right needs x above 43690, so 21845 is neither. Button b is state b + 5: button
// 0 is state 5 and button 31 is state 36, which leaves 37 out of range. An axis gives (reading -
// 32768) / 32768, so 32767 reads as -1/32768 and 0 as -1. Key code 121 reads as up even while
// held, unlike 120.
INSTANTIATE_TEST_SUITE_P(
    Table, IbisLibraryCaseTest,
    testing::Values(
        Case{"AtRestNoDirection", nullptr, 10, 0, 1, 0.0f},
        Case{"AtRestAxisNearZero", [](auto&, State& s) { s.x = 32767; }, 11, 0, 0, -1.0f / 32768.0f},
        Case{"X21844IsLeft", [](auto&, State& s) { s.x = 21844; }, 10, 0, 1, 1.0f},
        Case{"X21845IsNotLeft", [](auto&, State& s) { s.x = 21845; }, 10, 0, 1, 0.0f},
        Case{"X21845IsNotRight", [](auto&, State& s) { s.x = 21845; }, 10, 0, 2, 0.0f},
        Case{"X43691IsRight", [](auto&, State& s) { s.x = 43691; }, 10, 0, 2, 1.0f},
        Case{"Button0", [](auto&, State& s) { s.buttons[0] = 0x80; }, 10, 0, 5, 1.0f},
        Case{"Index0NeverDown", [](auto&, State& s) { s.buttons[0] = 0x80; }, 10, 0, 0, 0.0f},
        Case{"Index37", [](auto&, State& s) { s.buttons[31] = 0x80; }, 10, 0, 37, 0.0f},
        Case{"SecondControllerMissing", [](auto&, State& s) { s.buttons[0] = 0x80; }, 10, 1, 5, 0.0f},
        Case{"Axis3ReadsZero", [](auto&, State& s) { s.z = 0; }, 11, 0, 3, 0.0f},
        Case{"AxisZ", [](auto&, State& s) { s.z = 0; }, 11, 0, 2, -1.0f},
        Case{"ControllerCount", nullptr, 9, 0, 0, 1.0f},
        Case{"F10HeldIsUp", [](IbisLibraryTest& t, State&) { t.Press(121); }, 7, 121, 0, 0.0f},
        Case{"F9Held", [](IbisLibraryTest& t, State&) { t.Press(120); }, 7, 120, 0, 1.0f},
        Case{"LeftButtonOffTheScreen", [](IbisLibraryTest& t, State&) { t.MoveOff(); }, 7, 1, 0, 0.0f}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_F(IbisLibraryTest, ReadsTheControllersOnceAFrame) {
    m_pads.pads.readings[11].buttons[1] = 0x80;
    // Taken as a baseline, so reads made during SetUp do not matter.
    const int before = m_pads.pads.reads;
    // State 6 is button 1. This first query takes the frame's reading, which the next two queries
    // share, even though the button is released in between.
    ASSERT_TRUE(Run(10, {Int(0), Int(6)}));
    EXPECT_EQ(Result(), 1);
    m_pads.pads.readings[11].buttons[1] = 0;
    ASSERT_TRUE(Run(10, {Int(0), Int(6)}));
    EXPECT_EQ(Result(), 1);  // the frame's reading
    ASSERT_TRUE(Run(11, {Int(0), Int(0)}));
    // Three queries over two different operations cost one read of the controller.
    EXPECT_EQ(m_pads.pads.reads, before + 1);
    // Op 8 starts a new frame: it writes no result, and the next query reads the controller again
    // and sees the released button.
    ASSERT_TRUE(Run(8));
    EXPECT_EQ(m_result, 0x5A5A5A5Au);
    ASSERT_TRUE(Run(10, {Int(0), Int(6)}));
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(m_pads.pads.reads, before + 2);
}

TEST_F(IbisLibraryTest, CursorWheelAndHideByGame) {
    // Starting at -1 shows that op 0 really writes through both references.
    int x = -1, y = -1;
    ASSERT_TRUE(Run(0, {Ref(&x), Ref(&y)}));
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    ASSERT_TRUE(Run(1, {Int(30), Int(40)}));
    EXPECT_EQ(Result(), 1);
    m_window.Pump();
    ASSERT_TRUE(Run(0, {Ref(&x), Ref(&y)}));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);

    // The engine's own cursor object is checked beside the library's answers, to show that op 2
    // reaches it.
    ibis::CMouseCursor* cursor = ibis::GetInputEngine()->GetMouseCursor();
    ASSERT_TRUE(Run(2, {Int(1)}));
    EXPECT_EQ(Result(), 1);
    EXPECT_TRUE(cursor->IsHiddenByGame());
    ASSERT_TRUE(Run(3));
    EXPECT_EQ(Result(), 1);
    ASSERT_TRUE(Run(2, {Int(0)}));
    ASSERT_TRUE(Run(3));
    EXPECT_EQ(Result(), 0);

    // Setting 2 on: the script's request hides the cursor.
    ASSERT_TRUE(cursor->SetSetting(2, true));
    // Moves the clock a full second on, so the once-a-second limit on hiding cannot swallow the
    // request made by op 4.
    g_ibisNow += 1000;
    ASSERT_TRUE(Run(4));
    EXPECT_EQ(m_result, 0x5A5A5A5Au);
    EXPECT_TRUE(cursor->IsRequestHidden());

    // Two steps forward and one back are counted apart: op 6 gives 2 and 1, not a net 1. Op 5 then
    // sets both counts to 0.
    m_window.Wheel(2);
    m_window.Wheel(-1);
    m_window.Pump();
    int forward = -1, backward = -1;
    ASSERT_TRUE(Run(6, {Ref(&forward), Ref(&backward)}));
    EXPECT_EQ(forward, 2);
    EXPECT_EQ(backward, 1);
    ASSERT_TRUE(Run(5));
    ASSERT_TRUE(Run(6, {Ref(&forward), Ref(&backward)}));
    EXPECT_EQ(forward, 0);
    EXPECT_EQ(backward, 0);

    // Numbers outside the operation range, here 12 and -1, are refused with false.
    EXPECT_FALSE(Run(12));
    EXPECT_FALSE(Run(-1));
}

TEST(IbisLibraryUnboundTest, AnswersZeroWithoutAMainSystem) {
    ASSERT_TRUE(ibis::Create());
    // Removes any main system that is still registered, so the library has no window to ask.
    mainsystem::Destroy();
    HLLCell args[2] = {};
    int x = -1;
    int y = -1;
    args[0] = reinterpret_cast<HLLCell>(&x);
    args[1] = reinterpret_cast<HLLCell>(&y);
    HLLCell result = 7;
    ASSERT_TRUE(ibis::HLLDispatch(0, args, &result));
    EXPECT_EQ(result, 0u);
    // Without a main system op 0 leaves its references untouched, while op 6 below does write
    // zeros through them.
    EXPECT_EQ(x, -1);
    ASSERT_TRUE(ibis::HLLDispatch(6, args, &result));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // These operations take plain numbers, so the two cells that held addresses are overwritten on
    // each round. Starting the result at 7 proves that the 0 was written.
    for (int op : {1, 2, 3, 7, 9, 10}) {
        args[0] = 1;
        args[1] = 5;
        result = 7;
        ASSERT_TRUE(ibis::HLLDispatch(op, args, &result));
        EXPECT_EQ(result, 0u) << op;
    }
    ibis::Destroy();
}

}  // namespace
