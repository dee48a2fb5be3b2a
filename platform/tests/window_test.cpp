/*
 * Checks the window layer by feeding host events to a window and comparing the messages its
 * procedure gets, along with the geometry, key state, menus and timers read back. InjectEvent or
 * PostMessage queues the input, Pump peeks and dispatches until nothing is left, the registered
 * procedure adds to Seen(), and Only picks out the kinds a test compares. The backend, the timer
 * clock, the registered classes, the key state and Seen() are shared by the whole process, so what
 * a test leaves there can reach the next one. Tests that depend on how the desktop module or video
 * driver first loads run in a process of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/host/menu_bar.h"
#include "platform/tests/window_recording.h"
#include "platform/window/modal_pass.h"
#include "platform/window/window.h"

namespace {

namespace pw = platform::window;
using platform::WindowHandle;
using pw::HostEvent;
using pw::HostEventKind;
namespace msg = pw::msg;

using windowtest::Recording;
using windowtest::Seen;

// The time in milliseconds that the timers see. It moves only when a test adds to it, so ticks
// fall on exact values and no test sleeps. TestClock takes no arguments, so the value has to live
// outside the fixture.
std::uint64_t g_now = 0;
std::uint64_t TestClock() {
    return g_now;
}

using windowtest::Pump;

// Copies the recorded messages of the given kinds and leaves Seen() as it is, so a test may call
// this several times on one recording. Messages keep the order in which they arrived, also between
// kinds, which is what the order checks rely on. Kinds that were not asked for are dropped, so
// extra traffic on one backend does not fail a test.
std::vector<pw::Message> Only(std::initializer_list<std::uint32_t> kinds) {
    std::vector<pw::Message> out;
    for (const pw::Message& m : Seen()) {
        for (std::uint32_t kind : kinds) {
            // The inner loop does not stop at a match, so a kind listed twice would give its
            // messages twice.
            if (m.message == kind)
                out.push_back(m);
        }
    }
    return out;
}

// Every test runs once on a window in the desktop module (SDL, offscreen when
// headless) and once on a window that lives only in this process: the same
// events must give the same messages.
class WindowRouting : public ::testing::TestWithParam<pw::Backend> {
protected:
    // The backend is chosen before CreateWindow because it decides where the new window lives, and
    // the class must be registered before a window can name it. When an assertion fails here gtest
    // skips the test body but still runs TearDown, which therefore copes with m_window being
    // kNoWindow.
    void SetUp() override {
        pw::SetBackend(GetParam());
        pw::SetTimerClock(&TestClock);
        // Set back for every test, since tests move the clock forward.
        g_now = 1000;
        ASSERT_TRUE(pw::RegisterWindowClass("RoutingTest", &Recording));
        pw::CreateWindowParams params;
        params.className = "RoutingTest";
        params.title = "routing";
        params.x = 10;
        params.y = 20;
        params.width = 320;
        params.height = 240;
        m_window = pw::CreateWindow(params);
        ASSERT_NE(m_window, platform::kNoWindow);
        // Without this check a window made by the other backend would let the whole run pass
        // without testing what its name says.
        ASSERT_EQ(pw::WindowBackend(m_window), GetParam());
        // The messages of the creation itself are taken and forgotten, so a test sees just what it
        // causes.
        Pump();
        Seen().clear();
    }
    // Puts the shared state back in the reverse of SetUp's order.
    void TearDown() override {
        // Some tests destroy the window themselves or let a close message do it, so it may be gone
        // by now.
        if (pw::IsWindow(m_window))
            pw::DestroyWindow(m_window);
        // Takes out whatever is still queued while the class and the test clock are in place, so
        // nothing is left over for the next test.
        Pump();
        pw::UnregisterWindowClass("RoutingTest");
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        Seen().clear();
    }
    // The assertion returns from this helper only. A failed injection marks the test as failed,
    // but the test's body goes on.
    void Inject(HostEvent event) { ASSERT_TRUE(pw::InjectEvent(m_window, event)); }
    // Sets the kind alone; the other fields keep HostEvent's defaults until the test fills in
    // those that matter to it.
    static HostEvent Event(HostEventKind kind) {
        HostEvent e;
        e.kind = kind;
        return e;
    }

    // The window Inject sends to. A test that replaces it stores the new handle here, so that
    // TearDown finds the one to destroy.
    WindowHandle m_window = platform::kNoWindow;
};

// SetUp has already dropped the creation messages of its own window, so that one is destroyed and
// a second is made under observation.
TEST_P(WindowRouting, CreateToDestroyInOrder) {
    pw::DestroyWindow(m_window);
    Seen().clear();
    pw::CreateWindowParams params;
    params.className = "RoutingTest";
    m_window = pw::CreateWindow(params);
    ASSERT_NE(m_window, platform::kNoWindow);
    ASSERT_TRUE(pw::DestroyWindow(m_window));
    EXPECT_FALSE(pw::IsWindow(m_window));
    // Nothing was pumped since the window was made: the four messages have to reach the procedure
    // inside CreateWindow and DestroyWindow themselves, not through the queue.
    const auto seen = Only({msg::kNcCreate, msg::kCreate, msg::kDestroy, msg::kNcDestroy});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].message, msg::kNcCreate);
    EXPECT_EQ(seen[1].message, msg::kCreate);
    EXPECT_EQ(seen[2].message, msg::kDestroy);
    EXPECT_EQ(seen[3].message, msg::kNcDestroy);
}

TEST_P(WindowRouting, KeysBecomeVirtualKeyMessagesAndKeyState) {
    HostEvent down = Event(HostEventKind::kKeyDown);
    down.key = 'A';
    Inject(down);
    Pump();
    // The high bit is set while the key is down. The release is injected only after this check,
    // otherwise one Pump would take both messages and the state would read as up.
    EXPECT_TRUE(pw::GetKeyState('A') & 0x8000);
    HostEvent up = Event(HostEventKind::kKeyUp);
    up.key = 'A';
    Inject(up);
    HostEvent f5 = Event(HostEventKind::kKeyDown);
    // Function key codes follow one another, so F1 plus 4 is F5.
    f5.key = pw::vk::kF1 + 4;
    Inject(f5);
    Pump();
    EXPECT_FALSE(pw::GetKeyState('A') & 0x8000);
    const auto keys = Only({msg::kKeyDown, msg::kKeyUp});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, msg::kKeyDown);
    EXPECT_EQ(keys[0].wParam, pw::WParam{'A'});
    EXPECT_EQ(keys[1].message, msg::kKeyUp);
    EXPECT_EQ(keys[2].wParam, pw::WParam(pw::vk::kF1 + 4));
}

// A press and its release fetched in one pass: the key state follows the
// messages as they are taken, so whoever reads it between the two messages
// (the game once a frame, with one input message a pass) sees the key down,
// and up once the release is taken. The messages' own button flags are the
// host's at each event.
TEST_P(WindowRouting, KeyStateFollowsTheMessagesAsTaken) {
    // Four events are queued before the first peek, so the state cannot simply mirror the latest
    // host event: by then both the key and the button have been released.
    HostEvent down = Event(HostEventKind::kKeyDown);
    down.key = 'A';
    HostEvent up = Event(HostEventKind::kKeyUp);
    up.key = 'A';
    HostEvent press = Event(HostEventKind::kButtonDown);
    press.x = 5;
    press.y = 6;
    HostEvent release = Event(HostEventKind::kButtonUp);
    release.x = 5;
    release.y = 6;
    Inject(down);
    Inject(up);
    Inject(press);
    Inject(release);
    struct Taken {
        std::uint32_t message;
        bool keyDown;
        bool buttonDown;
        pw::WParam first;
    };
    // One entry per key or button message, holding what GetKeyState said at the moment the message
    // was taken.
    std::vector<Taken> taken;
    pw::Message m;
    // Pump's loop written out, because the state must be read after PeekMessage has handed over a
    // message and before the next one is fetched.
    while (pw::PeekMessage(m)) {
        if (m.message == msg::kKeyDown || m.message == msg::kKeyUp || m.message == msg::kLButtonDown ||
            m.message == msg::kLButtonUp)
            taken.push_back({m.message, (pw::GetKeyState('A') & 0x8000) != 0,
                             (pw::GetKeyState(pw::vk::kLButton) & 0x8000) != 0, m.wParam});
        pw::DispatchMessage(m);
    }
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, msg::kKeyDown);
    EXPECT_TRUE(taken[0].keyDown);
    EXPECT_EQ(taken[1].message, msg::kKeyUp);
    EXPECT_FALSE(taken[1].keyDown);
    EXPECT_EQ(taken[2].message, msg::kLButtonDown);
    EXPECT_TRUE(taken[2].buttonDown);
    // The flags in the message already include the button being pressed, and on the release below
    // they no longer include the one let go.
    EXPECT_EQ(taken[2].first & pw::kButtonLeft, pw::kButtonLeft);
    EXPECT_EQ(taken[3].message, msg::kLButtonUp);
    EXPECT_FALSE(taken[3].buttonDown);
    EXPECT_EQ(taken[3].first & pw::kButtonLeft, 0u);
    // The toggle bit flips once for the press.
    Inject(down);
    Inject(up);
    // Read with both events injected but not yet taken, so the toggle bit still has its old value.
    // Comparing with its inverse works whatever earlier presses left: 0 must become 1, and 1 must
    // become 0.
    const std::int16_t before = pw::GetKeyState('A');
    Pump();
    EXPECT_EQ(pw::GetKeyState('A') & 1, (before & 1) ^ 1);
}

// A window destroyed with a release still queued leaves no key held.
TEST_P(WindowRouting, KeysOfADestroyedWindowsQueueAreNotLeftDown) {
    // Uses another key than the tests above, so their presses have no part in the result.
    HostEvent down = Event(HostEventKind::kKeyDown);
    down.key = 'B';
    HostEvent up = Event(HostEventKind::kKeyUp);
    up.key = 'B';
    Inject(down);
    Inject(up);
    // The first peek fetches both; the press is taken.
    pw::Message m;
    bool pressed = false;
    // Stops at the press and leaves the release in the queue. Other messages met on the way are
    // skipped without being dispatched.
    while (!pressed && pw::PeekMessage(m))
        pressed = m.message == msg::kKeyDown;
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(pw::GetKeyState('B') & 0x8000);
    // The queued release can no longer reach this window. If the key state followed taken messages
    // alone, 'B' would stay down for good.
    pw::DestroyWindow(m_window);
    Pump();
    EXPECT_FALSE(pw::GetKeyState('B') & 0x8000);
}

TEST_P(WindowRouting, AltMakesSystemKeys) {
    HostEvent alt = Event(HostEventKind::kKeyDown);
    alt.key = pw::vk::kMenu;
    Inject(alt);
    HostEvent enter = Event(HostEventKind::kKeyDown);
    enter.key = pw::vk::kReturn;
    Inject(enter);
    Pump();
    const auto keys = Only({msg::kSysKeyDown, msg::kKeyDown});
    // The first of the two is Alt's own press; the second is Return, which must come as a system
    // key and not as kKeyDown while Alt is held.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].message, msg::kSysKeyDown);
    EXPECT_EQ(keys[1].wParam, pw::WParam(pw::vk::kReturn));
    // The key state outlives the window, so Alt is let go here. Otherwise the keys of a later test
    // would arrive as system keys.
    HostEvent altUp = Event(HostEventKind::kKeyUp);
    altUp.key = pw::vk::kMenu;
    Inject(altUp);
    Pump();
}

TEST_P(WindowRouting, TextBecomesShiftJisCharacterBytes) {
    HostEvent text = Event(HostEventKind::kText);
    text.text = "a\xE3\x81\x82";  // "a" and hiragana a: 0x61, 0x82 0xA0
    Inject(text);
    Pump();
    const auto chars = Only({msg::kChar});
    // One kChar per byte, not per character: the hiragana's three UTF-8 bytes become two Shift-JIS
    // bytes, lead byte first, and a receiver has to join them again.
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, 0x61u);
    EXPECT_EQ(chars[1].wParam, 0x82u);
    EXPECT_EQ(chars[2].wParam, 0xA0u);
}

TEST_P(WindowRouting, CompositionStartAndEnd) {
    Inject(Event(HostEventKind::kEditStart));
    Inject(Event(HostEventKind::kEditEnd));
    Pump();
    const auto ime = Only({msg::kImeStartComposition, msg::kImeEndComposition});
    ASSERT_EQ(ime.size(), 2u);
    EXPECT_EQ(ime[0].message, msg::kImeStartComposition);
    EXPECT_EQ(ime[1].message, msg::kImeEndComposition);
}

// The four events are pumped together, so their order is checked as well as the units of each.
TEST_P(WindowRouting, MouseButtonsAndWheelInTheirUnits) {
    HostEvent move = Event(HostEventKind::kMouseMove);
    move.x = 30;
    move.y = 40;
    Inject(move);
    HostEvent down = Event(HostEventKind::kButtonDown);
    // Button 1 is the right one: it must come out as kRButtonDown and kRButtonUp.
    down.button = 1;
    down.x = 31;
    down.y = 41;
    Inject(down);
    HostEvent wheel = Event(HostEventKind::kWheel);
    wheel.wheel = -2;
    Inject(wheel);
    // A copy of the press, so the release has the same button and the same point.
    HostEvent up = down;
    up.kind = HostEventKind::kButtonUp;
    Inject(up);
    Pump();
    const auto mouse = Only({msg::kMouseMove, msg::kRButtonDown, msg::kRButtonUp, msg::kMouseWheel});
    ASSERT_EQ(mouse.size(), 4u);
    EXPECT_EQ(mouse[0].lParam, pw::MakePoint(30, 40));
    EXPECT_EQ(mouse[1].message, msg::kRButtonDown);
    EXPECT_EQ(mouse[1].lParam, pw::MakePoint(31, 41));
    EXPECT_EQ(mouse[1].wParam & pw::kButtonRight, pw::kButtonRight);
    EXPECT_EQ(mouse[2].message, msg::kMouseWheel);
    // The wheel counts notches and the message carries 120 for each, so -2 becomes -240. It sits
    // in an unsigned high word as 0xFF10, and without the signed cast it would read as 65296.
    EXPECT_EQ(static_cast<std::int16_t>(pw::HighWord(mouse[2].wParam)), -240);
    EXPECT_EQ(mouse[3].message, msg::kRButtonUp);
    // The cursor is known on the screen: client point plus the client's place.
    pw::Point client{31, 41};
    // Converts the point in place. The window stands at a different place on each backend's
    // screen, so the expected value is computed and not written out.
    ASSERT_TRUE(pw::ClientToScreen(m_window, client));
    EXPECT_EQ(pw::GetCursorPos(), client);
}

TEST_P(WindowRouting, WindowEventsBecomeSizeActivatePaint) {
    HostEvent resized = Event(HostEventKind::kResized);
    resized.width = 400;
    resized.height = 300;
    Inject(resized);
    Inject(Event(HostEventKind::kFocusGained));
    Inject(Event(HostEventKind::kExposed));
    Pump();
    const auto seen = Only({msg::kSize, msg::kActivate, msg::kPaint});
    ASSERT_EQ(seen.size(), 3u);
    // kSize packs the client's width and height the way a mouse message packs x and y.
    EXPECT_EQ(seen[0].lParam, pw::MakePoint(400, 300));
    EXPECT_EQ(seen[1].wParam, 1u);
    EXPECT_EQ(seen[2].message, msg::kPaint);
    pw::Rect rect;
    ASSERT_TRUE(pw::GetClientRect(m_window, rect));
    // The window was made 320 x 240, so this shows that the host's resize also changed the stored
    // client area and did not just send a message.
    EXPECT_EQ(rect, (pw::Rect{0, 0, 400, 300}));
    EXPECT_EQ(pw::GetForegroundWindow(), m_window);
}

TEST_P(WindowRouting, CloseWithoutHandlerDestroysTheWindow) {
    // Recording passes kClose on to the default handling, and that is what destroys the window. A
    // procedure that returns without calling DefWindowProc would keep it open.
    Inject(Event(HostEventKind::kClose));
    Pump();
    EXPECT_EQ(Only({msg::kClose}).size(), 1u);
    EXPECT_FALSE(pw::IsWindow(m_window));
}

// A request to end the whole program (SIGINT, SIGTERM) reaches each shown
// window as its close button; a hidden one hears nothing of it.
TEST_P(WindowRouting, QuitRequestClosesTheShownWindows) {
    // SetUp makes the window without asking for it to be visible, so the first request finds it
    // hidden.
    Inject(Event(HostEventKind::kQuit));
    Pump();
    EXPECT_TRUE(Only({msg::kClose}).empty());
    pw::ShowWindow(m_window, pw::kShow);
    Pump();
    Seen().clear();
    Inject(Event(HostEventKind::kQuit));
    Pump();
    EXPECT_EQ(Only({msg::kClose}).size(), 1u);
    EXPECT_FALSE(pw::IsWindow(m_window));
}

TEST_P(WindowRouting, TimerTicksUnderTheInjectedClock) {
    // Set at 1000 with a period of 200, so the first tick is due at 1200. The return value is the
    // timer's own number.
    ASSERT_EQ(pw::SetTimer(m_window, 1, 200), 1u);
    Pump();
    EXPECT_TRUE(Only({msg::kTimer}).empty());
    // At 1199, one millisecond early, nothing may come.
    g_now += 199;
    Pump();
    EXPECT_TRUE(Only({msg::kTimer}).empty());
    // Exactly 1200: a timer is due when its time is reached, not just when it is passed.
    g_now += 1;
    Pump();
    ASSERT_EQ(Only({msg::kTimer}).size(), 1u);
    EXPECT_EQ(Only({msg::kTimer})[0].wParam, 1u);
    g_now += 1000;  // late: one tick, not five
    Pump();
    // The count runs on, as Seen() is not cleared in between: one tick at 1200 and one more at
    // 2200.
    EXPECT_EQ(Only({msg::kTimer}).size(), 2u);
    ASSERT_TRUE(pw::KillTimer(m_window, 1));
    g_now += 1000;
    Pump();
    // Still two after another 1000 ms, so the killed timer is really gone.
    EXPECT_EQ(Only({msg::kTimer}).size(), 2u);
}

// A message box is modal to its owner only: the pass it runs between its
// frames serves another top-level window (a tool) and its child, while the
// owner's input, posted messages and timers, and the quit message, wait in
// order for the pump after the box.
TEST_P(WindowRouting, ModalPassServesTheWindowsTheBoxDoesNotHold) {
    pw::CreateWindowParams params;
    params.className = "RoutingTest";
    params.title = "tool";
    params.x = 400;
    params.width = 200;
    params.height = 100;
    const WindowHandle tool = pw::CreateWindow(params);
    ASSERT_NE(tool, platform::kNoWindow);
    // The same parameters serve for the child: a 50 x 50 pane in the tool's top left corner. The
    // click injected into the tool at (10, 10) lands in it.
    params.parent = tool;
    params.x = 0;
    params.y = 0;
    params.width = 50;
    params.height = 50;
    // Mouse input passes over hidden children, so without this the click would go to the tool
    // itself.
    params.visible = true;
    const WindowHandle pane = pw::CreateWindow(params);
    ASSERT_NE(pane, platform::kNoWindow);
    Pump();
    ASSERT_EQ(pw::SetTimer(m_window, 1, 30), 1u);
    ASSERT_EQ(pw::SetTimer(tool, 2, 40), 2u);
    // From 1000 to 1050: the owner's timer was due at 1030 and the tool's at 1040, so both are
    // overdue when the pass starts.
    g_now += 50;
    HostEvent down = Event(HostEventKind::kButtonDown);
    down.x = 10;
    down.y = 10;
    HostEvent up = down;
    up.kind = HostEventKind::kButtonUp;
    // Both windows get the same input, so any difference in what is served comes from the hold
    // alone.
    for (const WindowHandle window : {m_window, tool}) {
        ASSERT_TRUE(pw::InjectEvent(window, down));
        ASSERT_TRUE(pw::InjectEvent(window, up));
        // Posted after the click, yet expected before it in both lists below: posted messages are
        // served ahead of host input, and timers come last.
        ASSERT_TRUE(pw::PostMessage(window, msg::kUser + 1, 0, 0));
    }
    // Posted before the pass so that the pass has the chance to swallow it. The quit has to
    // survive until the loop below.
    pw::PostQuitMessage(3);
    Seen().clear();

    // The tool's timer, due again in 40 ms, is the next the box waits for;
    // the owner's, overdue, does not count.
    EXPECT_EQ(pw::RunModalPass(m_window), 40);
    const auto kinds = {msg::kUser + 1, msg::kLButtonDown, msg::kLButtonUp, msg::kTimer};
    std::vector<std::pair<WindowHandle, std::uint32_t>> served;
    for (const pw::Message& m : Only(kinds))
        served.emplace_back(m.window, m.message);
    // The window is compared with the message, so a click that went to the tool instead of the
    // pane would fail here.
    EXPECT_EQ(served, (std::vector<std::pair<WindowHandle, std::uint32_t>>{{tool, msg::kUser + 1},
                                                                           {pane, msg::kLButtonDown},
                                                                           {pane, msg::kLButtonUp},
                                                                           {tool, msg::kTimer}}));

    // After the box: the owner's messages in their order, and the quit.
    Seen().clear();
    pw::Message m;
    std::vector<std::uint32_t> after;
    bool quit = false;
    while (pw::PeekMessage(m)) {
        // Once seen, the quit stays noted through the messages that follow it. Its code must be
        // the 3 that was posted.
        quit = quit || (m.message == msg::kQuit && m.wParam == 3u);
        // The quit speaks to the loop and not to a window, so it is noted and not dispatched.
        if (m.message != msg::kQuit)
            pw::DispatchMessage(m);
    }
    // The clock still stands at 1050. The owner's timer is overdue and ticks once, while the
    // tool's next tick is at 1090, so the tool must not appear here.
    for (const pw::Message& seen : Only(kinds)) {
        EXPECT_EQ(seen.window, m_window);
        after.push_back(seen.message);
    }
    EXPECT_EQ(after,
              (std::vector<std::uint32_t>{msg::kUser + 1, msg::kLButtonDown, msg::kLButtonUp, msg::kTimer}));
    EXPECT_TRUE(quit);

    // A box without an owner holds no window; with no timer left, none is waited for.
    pw::KillTimer(m_window, 1);
    // Both timers have to go, as either one would give the pass below a time to wait for instead
    // of -1.
    pw::KillTimer(tool, 2);
    ASSERT_TRUE(pw::PostMessage(m_window, msg::kUser + 1, 0, 0));
    Seen().clear();
    EXPECT_EQ(pw::RunModalPass(platform::kNoWindow), -1);
    EXPECT_EQ(Only({msg::kUser + 1}).size(), 1u);
    // The pane is a child of the tool and goes with it.
    pw::DestroyWindow(tool);
}

// A window that opens a box of its own on kUser + 2, from inside the pass of
// the box around it: the inner box holds its owner, and the outer box's owner
// stays held too.
pw::LResult OpensABox(WindowHandle window, std::uint32_t message, pw::WParam first, pw::LParam second) {
    // Recorded before the inner pass runs, so the message that opens the box stands in Seen()
    // ahead of everything served inside it.
    const pw::LResult result = Recording(window, message, first, second);
    // The inner pass holds this very window, so a second kUser + 2 waiting for it cannot start
    // another box from within.
    if (message == msg::kUser + 2)
        pw::RunModalPass(window);
    return result;
}

TEST_P(WindowRouting, BoxOpenedInsideAPassHoldsItsOwnerAndTheOuterBoxesOwner) {
    ASSERT_TRUE(pw::RegisterWindowClass("OpensABox", &OpensABox));
    // No parent is given, so the tool and the third window are both top-level, like m_window, and
    // each can be held on its own.
    pw::CreateWindowParams params;
    params.className = "OpensABox";
    const WindowHandle tool = pw::CreateWindow(params);
    params.className = "RoutingTest";
    const WindowHandle other = pw::CreateWindow(params);
    ASSERT_NE(tool, platform::kNoWindow);
    ASSERT_NE(other, platform::kNoWindow);
    Pump();
    // The order of posting matters: the owner's message comes first and must still be served last,
    // and the tool's second message stands ahead of the third window's.
    ASSERT_TRUE(pw::PostMessage(m_window, msg::kUser + 1, 0, 0));
    ASSERT_TRUE(pw::PostMessage(tool, msg::kUser + 2, 0, 0));
    ASSERT_TRUE(pw::PostMessage(tool, msg::kUser + 1, 0, 0));
    ASSERT_TRUE(pw::PostMessage(other, msg::kUser + 1, 0, 0));
    Seen().clear();

    pw::RunModalPass(m_window);
    // The inner box's pass serves only the third window; the tool's second
    // message waits for the outer pass, the owner's for the pump.
    std::vector<std::pair<WindowHandle, std::uint32_t>> served;
    for (const pw::Message& m : Only({msg::kUser + 1, msg::kUser + 2}))
        served.emplace_back(m.window, m.message);
    // If the inner pass did not hold the tool, its kUser + 1 would come second, since it was
    // posted before the third window's.
    EXPECT_EQ(served, (std::vector<std::pair<WindowHandle, std::uint32_t>>{
                          {tool, msg::kUser + 2}, {other, msg::kUser + 1}, {tool, msg::kUser + 1}}));
    Seen().clear();
    Pump();
    // Exactly one is left: the owner's message was neither lost nor served early.
    EXPECT_EQ(Only({msg::kUser + 1}).size(), 1u);
    EXPECT_EQ(Only({msg::kUser + 1})[0].window, m_window);
    pw::DestroyWindow(tool);
    pw::DestroyWindow(other);
    pw::UnregisterWindowClass("OpensABox");
}

TEST_P(WindowRouting, BarAndSystemMenuCommands) {
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle popup = pw::CreatePopupMenu();
    ASSERT_TRUE(pw::AppendMenuItem(popup, pw::menuflag::kString, 40001, "save"));
    ASSERT_TRUE(pw::AppendMenuItem(bar, pw::menuflag::kPopup, popup, "system"));
    ASSERT_TRUE(pw::SetMenu(m_window, bar));
    ASSERT_TRUE(pw::InsertMenuItem(pw::GetSystemMenu(m_window), 0, pw::menuflag::kString, 40112, "reset"));
    pw::DrawMenuBar(m_window);
    pw::Rect outer;
    pw::Rect client;
    ASSERT_TRUE(pw::GetWindowRect(m_window, outer));
    ASSERT_TRUE(pw::GetClientRect(m_window, client));
    // The bar is the only height that lies between the outer rectangle and the client; a caption
    // or border counted by either call would break this.
    EXPECT_EQ(outer.Height() - client.Height(), pw::GetSystemMetrics(pw::metric::kMenuHeight));
    Seen().clear();
    // The host event carries a bare number. Whether it becomes kCommand or kSysCommand depends on
    // the menu that holds the item: 40001 is in the bar's popup, 40112 in the system menu.
    HostEvent command = Event(HostEventKind::kCommand);
    command.command = 40001;
    Inject(command);
    command.command = 40112;
    Inject(command);
    Pump();
    const auto seen = Only({msg::kCommand, msg::kSysCommand});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, msg::kCommand);
    // The whole value is the item's number, with a zero high word. An accelerator's command
    // differs from this by a 1 up there.
    EXPECT_EQ(seen[0].wParam, 40001u);
    EXPECT_EQ(seen[1].message, msg::kSysCommand);
    EXPECT_EQ(seen[1].wParam, 40112u);
    // Opening and closing a menu of the bar.
    Seen().clear();
    Inject(Event(HostEventKind::kMenuOpened));
    Inject(Event(HostEventKind::kMenuClosed));
    Pump();
    const auto selects = Only({msg::kMenuSelect});
    ASSERT_EQ(selects.size(), 2u);
    // Opening names the bar in lParam. Closing is told apart by a low word of 0xFFFF together with
    // a zero lParam.
    EXPECT_EQ(static_cast<pw::MenuHandle>(selects[0].lParam), bar);
    EXPECT_EQ(pw::LowWord(selects[1].wParam), 0xFFFF);
    EXPECT_EQ(selects[1].lParam, 0);
    // The bar is taken off the window before it is destroyed, so the window does not keep a handle
    // to a menu that is gone.
    pw::SetMenu(m_window, 0);
    pw::DestroyMenu(bar);
}

TEST_P(WindowRouting, AcceleratorSendsCommandFromAccelerator) {
    // The second entry is never pressed. With only Alt and Return injected, a match on it would
    // raise the count above one.
    const pw::AccelHandle table =
        pw::CreateAcceleratorTable({{pw::accelflag::kVirtKey | pw::accelflag::kAlt, pw::vk::kReturn, 40020},
                                    {pw::accelflag::kVirtKey, pw::vk::kF11, 40212}});
    HostEvent alt = Event(HostEventKind::kKeyDown);
    alt.key = pw::vk::kMenu;
    HostEvent enter = Event(HostEventKind::kKeyDown);
    enter.key = pw::vk::kReturn;
    Inject(alt);
    Inject(enter);
    pw::Message m;
    int translated = 0;
    while (pw::PeekMessage(m)) {
        // A translated message has already sent its command, so it is not dispatched as well; the
        // window would otherwise get the keystroke on top of the command.
        if (pw::TranslateAccelerator(m_window, table, m)) {
            ++translated;
        } else {
            pw::DispatchMessage(m);
        }
    }
    // Alt's own press matches no entry and takes the other branch.
    EXPECT_EQ(translated, 1);
    const auto commands = Only({msg::kCommand});
    ASSERT_EQ(commands.size(), 1u);
    // The high word 1 marks a command that came from an accelerator: 40020 + 65536 = 105556.
    EXPECT_EQ(commands[0].wParam, 40020u | (1u << 16));
    // Alt is let go for the sake of the tests that follow, as the key state is shared.
    HostEvent altUp = Event(HostEventKind::kKeyUp);
    altUp.key = pw::vk::kMenu;
    Inject(altUp);
    Pump();
    pw::DestroyAcceleratorTable(table);
}

TEST_P(WindowRouting, PostedMessagesFromAnotherThreadArriveInOrder) {
    std::thread worker([this] {
        for (int i = 0; i < 3; ++i)
            pw::PostMessage(m_window, msg::kUser, static_cast<pw::WParam>(i), 0);
    });
    // Joined before pumping, so the three messages are all queued and the result does not depend
    // on how the threads are scheduled.
    worker.join();
    Pump();
    const auto user = Only({msg::kUser});
    // Fatal on purpose: the loop below indexes three entries.
    ASSERT_EQ(user.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(user[i].wParam, static_cast<pw::WParam>(i));
}

// Keeps the client 400 wide whatever size the window manager makes.
pw::LResult FixedWidth(WindowHandle window, std::uint32_t message, pw::WParam first, pw::LParam second) {
    // For kSizing the second parameter is the address of the proposed rectangle. The procedure
    // changes it in place and returns 1 to say it did. The message is not recorded, as it returns
    // before Recording.
    if (message == msg::kSizing) {
        auto* rect = reinterpret_cast<pw::Rect*>(second);
        // Only the right edge moves; the left edge and the height stay as the host proposed them.
        rect->right = rect->left + 400;
        return 1;
    }
    return Recording(window, message, first, second);
}

TEST_P(WindowRouting, HostResizeIsOfferedAsSizingFirst) {
    ASSERT_TRUE(pw::RegisterWindowClass("Sizing", &FixedWidth));
    pw::CreateWindowParams params;
    params.className = "Sizing";
    params.width = 400;
    params.height = 300;
    const WindowHandle window = pw::CreateWindow(params);
    ASSERT_NE(window, platform::kNoWindow);
    Pump();
    Seen().clear();
    HostEvent resized = Event(HostEventKind::kResized);
    resized.width = 500;
    resized.height = 350;
    // Injected directly, since Inject sends to the fixture's window and this test has one of its
    // own.
    ASSERT_TRUE(pw::InjectEvent(window, resized));
    Pump();
    pw::Rect client;
    ASSERT_TRUE(pw::GetClientRect(window, client));
    // Offered 500 x 350: the width is forced back to 400 and the height is taken as it came.
    EXPECT_EQ(client, (pw::Rect{0, 0, 400, 350}));
    const auto sizes = Only({msg::kSize});
    ASSERT_FALSE(sizes.empty());
    // The correction may cause more than one kSize, so only the last has to carry the final size.
    EXPECT_EQ(sizes.back().lParam, pw::MakePoint(400, 350));
    pw::DestroyWindow(window);
    pw::UnregisterWindowClass("Sizing");
}

TEST_P(WindowRouting, FullScreenDropsTheBarAndTheStripDrawsOverTheClient) {
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle popup = pw::CreatePopupMenu();
    ASSERT_TRUE(pw::AppendMenuItem(popup, pw::menuflag::kString, 40001, "save"));
    ASSERT_TRUE(pw::AppendMenuItem(bar, pw::menuflag::kPopup, popup, "system"));
    ASSERT_TRUE(pw::SetMenu(m_window, bar));
    const int barHeight = pw::GetSystemMetrics(pw::metric::kMenuHeight);
    // The rows of the window that are not client area: the bar's height while it shows, 0 when it
    // does not.
    const auto frameRows = [this] {
        pw::Rect outer;
        pw::Rect client;
        pw::GetWindowRect(m_window, outer);
        pw::GetClientRect(m_window, client);
        return outer.Height() - client.Height();
    };
    ASSERT_EQ(frameRows(), barHeight);

    ASSERT_TRUE(pw::SetFullScreen(m_window, pw::kFullScreenDesktop));
    EXPECT_EQ(pw::GetFullScreen(m_window), pw::kFullScreenDesktop);
    EXPECT_EQ(frameRows(), 0);
    // Gives the window a known size whatever the screen measures. With no bar the client gets all
    // 480 rows; with one it would lose the bar's height.
    ASSERT_TRUE(pw::MoveWindow(m_window, 0, 0, 640, 480));
    pw::Rect client;
    ASSERT_TRUE(pw::GetClientRect(m_window, client));
    EXPECT_EQ(client, (pw::Rect{0, 0, 640, 480}));

    // The strip lies over the client without changing it, and its commands arrive as the bar's.
    ASSERT_TRUE(pw::SetMenuStrip(m_window, bar, -5));
    int y = 0;
    EXPECT_EQ(pw::GetMenuStrip(m_window, &y), bar);
    // A negative place, with the strip partly above the client, comes back as it was set and is
    // not clamped to 0.
    EXPECT_EQ(y, -5);
    ASSERT_TRUE(pw::GetClientRect(m_window, client));
    EXPECT_EQ(client.Height(), 480);
    Seen().clear();
    HostEvent command = Event(HostEventKind::kCommand);
    command.command = 40001;
    Inject(command);
    Pump();
    const auto commands = Only({msg::kCommand});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 40001u);
    // A menu of 0 takes the strip away again.
    ASSERT_TRUE(pw::SetMenuStrip(m_window, 0, 0));
    EXPECT_EQ(pw::GetMenuStrip(m_window), 0u);

    ASSERT_TRUE(pw::SetFullScreen(m_window, pw::kFullScreenOff));
    // The bar returns by itself: the window kept its menu through full screen, and SetMenu was not
    // called again.
    EXPECT_EQ(frameRows(), barHeight);

    // The input method's place and the screensaver are kept for the window.
    ASSERT_TRUE(pw::SetTextInputRect(m_window, {310, 300, 311, 330}));
    EXPECT_EQ(pw::GetTextInputRect(m_window), (pw::Rect{310, 300, 311, 330}));
    EXPECT_TRUE(pw::IsScreenSaverAllowed(m_window));
    ASSERT_TRUE(pw::AllowScreenSaver(m_window, false));
    EXPECT_FALSE(pw::IsScreenSaverAllowed(m_window));
    // Allowed is the state the window started with, so it is put back before the test ends.
    ASSERT_TRUE(pw::AllowScreenSaver(m_window, true));
    pw::SetMenu(m_window, 0);
    pw::DestroyMenu(bar);
}

// The lambda gives the runs readable names in place of index numbers; gtest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Backends, WindowRouting,
                         ::testing::Values(pw::Backend::kDesktop, pw::Backend::kInProcess),
                         [](const auto& info) {
                             return info.param == pw::Backend::kDesktop ? "Desktop" : "InProcess";
                         });

// The second registration is refused and does not count as another use: one unregister removes the
// name, and the next one fails.
TEST(WindowClasses, SecondClassOfOneNameFails) {
    ASSERT_TRUE(pw::RegisterWindowClass("Twice", &Recording));
    EXPECT_FALSE(pw::RegisterWindowClass("Twice", &Recording));
    EXPECT_TRUE(pw::UnregisterWindowClass("Twice"));
    EXPECT_FALSE(pw::UnregisterWindowClass("Twice"));
}

TEST(WindowClasses, UnknownClassMakesNoWindow) {
    pw::CreateWindowParams params;
    params.className = "NoSuchClass";
    EXPECT_EQ(pw::CreateWindow(params), platform::kNoWindow);
}

TEST(DesktopWindow, OffscreenWindowHasAWorkingGLContext) {
    pw::SetBackend(pw::Backend::kDesktop);
    ASSERT_TRUE(pw::RegisterWindowClass("GLTest", &Recording));
    pw::CreateWindowParams params;
    params.className = "GLTest";
    params.width = 64;
    params.height = 48;
    const WindowHandle window = pw::CreateWindow(params);
    ASSERT_NE(window, platform::kNoWindow);
    pw::IGLContext* gl = pw::GetGLContext(window);
    ASSERT_NE(gl, nullptr);
    // The context has to be current before any GL call below, as those act on whichever context
    // the thread has.
    EXPECT_TRUE(gl->MakeCurrent());
    int width = 0;
    int height = 0;
    gl->GetDrawableSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // No menu is set yet. The value is read again further down once there is one.
    EXPECT_EQ(gl->MenuBarHeight(), 0);
    // Code that links no SDL draws through it and reads the pixels back.
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(egl, nullptr);
    using GetProc = void* (*)(const char*);
    // GL's functions are looked up at run time through EGL. No GL header is included here, so the
    // signatures and the constants are spelled out by hand.
    auto getProc = reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress"));
    ASSERT_NE(getProc, nullptr);
    auto clearColor = reinterpret_cast<void (*)(float, float, float, float)>(getProc("glClearColor"));
    auto clear = reinterpret_cast<void (*)(unsigned)>(getProc("glClear"));
    auto readPixels =
        reinterpret_cast<void (*)(int, int, int, int, unsigned, unsigned, void*)>(getProc("glReadPixels"));
    auto getString = reinterpret_cast<const unsigned char* (*)(unsigned)>(getProc("glGetString"));
    // A null pointer here would crash at the first call, so the test stops instead.
    ASSERT_TRUE(clearColor && clear && readPixels && getString);
    const char* version = reinterpret_cast<const char*>(getString(0x1F02));  // GL_VERSION
    ASSERT_NE(version, nullptr);
    // The version text starts with "major.minor"; atof reads that much and stops at whatever
    // follows.
    EXPECT_GE(std::atof(version), 3.3);
    clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    clear(0x4000);  // colour buffer
    unsigned char pixel[4] = {};
    readPixels(3, 3, 1, 1, 0x1908, 0x1401, pixel);  // RGBA, unsigned bytes
    // The clear colour's 1.0 reads back as 255. The zero green channel rules out a buffer that was
    // merely white.
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    // A bar: the drawable keeps its size and the bar takes its top rows.
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle popup = pw::CreatePopupMenu();
    pw::AppendMenuItem(popup, pw::menuflag::kString, 1, "item");
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, popup, "menu");
    ASSERT_TRUE(pw::SetMenu(window, bar));
    EXPECT_EQ(gl->MenuBarHeight(), pw::kMenuBarHeight);
    gl->SwapBuffers();  // draws the bar
    gl->GetDrawableSize(width, height);
    EXPECT_EQ(height, 48);
    // The window goes first, while the bar it refers to still exists.
    pw::DestroyWindow(window);
    pw::DestroyMenu(bar);
    Pump();
    pw::UnregisterWindowClass("GLTest");
    pw::SetBackend(pw::Backend::kAuto);
}

// The menus' texts as the desktop shows them: the access key's mark goes
// (its character is underlined), "&&" is an "&", and the accelerator after a
// tab or a run of spaces becomes a column of its own.
TEST(MenuText, MarksAndAcceleratorsSplitFromTheLabel) {
    // A menu text and the parts it must split into. The mark is the byte offset in the label of
    // the underlined character, or npos without one; the key is in upper case, or 0.
    struct Case {
        const char* text;
        const char* label;
        std::size_t mark;
        char key;
        const char* shortcut;
    };
    const std::size_t none = std::string::npos;
    // Offsets count bytes, so those behind Japanese text are measured from the text in front: four
    // half-width kana of 3 bytes and a bracket give 13. In "Fish && &chips" the double mark
    // shrinks to one character, which puts the 'c' at 7. A single space does not start a shortcut
    // column, and a mark with nothing after it stays as text.
    for (const Case& c : std::vector<Case>{
             {"ﾌｧｲﾙ(&F)", "ﾌｧｲﾙ(F)", std::string("ﾌｧｲﾙ(").size(), 'F', ""},
             {"画像保存(&S)...                 Alt+S", "画像保存(S)...", std::string("画像保存(").size(), 'S',
              "Alt+S"},
             {"ゲームを終了する(&X)        Alt+F4", "ゲームを終了する(X)", std::string("ゲームを終了する(").size(), 'X',
              "Alt+F4"},
             {"&Open\tCtrl+O", "Open", 0, 'O', "Ctrl+O"},
             {"Save &as...", "Save as...", 5, 'A', ""},
             {"Fish && &chips", "Fish & chips", 7, 'C', ""},
             {"Level &2", "Level 2", 6, '2', ""},
             {"plain", "plain", none, 0, ""},
             {"one space Alt+X", "one space Alt+X", none, 0, ""},
             {"trailing &", "trailing &", none, 0, ""},
             {"&ページ", "ページ", 0, 0, ""},
         }) {
        // Names the text being split in any failure below, as the cases share the same four
        // checks.
        SCOPED_TRACE(c.text);
        const pw::MenuText text = pw::SplitMenuText(c.text);
        EXPECT_EQ(text.label, c.label);
        EXPECT_EQ(text.mark, c.mark);
        EXPECT_EQ(text.key, c.key);
        EXPECT_EQ(text.shortcut, c.shortcut);
    }
    // The length is in bytes: underlining a single byte would cut the character in two. A
    // character like this can be marked and still has no key, as the last case shows.
    EXPECT_EQ(pw::SplitMenuText("&ページ").markLength, 3u);  // one UTF-8 character whole
}

// Alt with an access key opens the bar's menu of that key, as the desktop's
// menus do; in the open menu the key of an item chooses it; Alt with the key
// of a bar item that is a command sends the command.
TEST(DesktopWindow, AltWithAnAccessKeyOpensItsMenu) {
    pw::SetBackend(pw::Backend::kDesktop);
    ASSERT_TRUE(pw::RegisterWindowClass("KeyMenuTest", &Recording));
    pw::CreateWindowParams params;
    params.className = "KeyMenuTest";
    params.width = 320;
    params.height = 200;
    const WindowHandle window = pw::CreateWindow(params);
    ASSERT_NE(window, platform::kNoWindow);
    pw::IGLContext* gl = pw::GetGLContext(window);
    ASSERT_NE(gl, nullptr);
    // Needed before the first SwapBuffers, which draws the bar through this context.
    ASSERT_TRUE(gl->MakeCurrent());
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle file = pw::CreatePopupMenu();
    const pw::MenuHandle help = pw::CreatePopupMenu();
    pw::AppendMenuItem(file, pw::menuflag::kString, 7, "Quit(&X)        Alt+F4");
    pw::AppendMenuItem(help, pw::menuflag::kString, 8, "About(&A)");
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, file, "File(&F)");
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, help, "Help(&H)");
    // A command placed directly on the bar, without a popup, for the last part of the test.
    pw::AppendMenuItem(bar, pw::menuflag::kString, 9, "&Go");
    ASSERT_TRUE(pw::SetMenu(window, bar));
    // The assertion leaves only this lambda, so a failed injection is reported and the test runs
    // on.
    const auto key = [&](int virtualKey, bool down) {
        HostEvent e;
        e.kind = down ? HostEventKind::kKeyDown : HostEventKind::kKeyUp;
        e.key = virtualKey;
        ASSERT_TRUE(pw::InjectEvent(window, e));
    };
    // Pumps and then draws, because the menus are worked out together with the frame. The Pump
    // after the loop collects messages queued by the last swap, which would otherwise be missed.
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Pump();
            gl->SwapBuffers();
        }
        Pump();
    };
    // The bar is drawn before any key arrives, so the key test does not depend on the very first
    // frame.
    frames(2);
    Seen().clear();
    key(pw::vk::kMenu, true);
    key('H', true);
    key('H', false);
    key(pw::vk::kMenu, false);
    frames(3);
    const auto opened = Only({msg::kMenuSelect});
    ASSERT_EQ(opened.size(), 1u);
    // The flag in the high word tells that a popup was opened and not a plain item selected.
    EXPECT_EQ(pw::HighWord(opened[0].wParam), pw::menuflag::kPopup);
    EXPECT_TRUE(Only({msg::kCommand}).empty());

    // The open menu takes the item's key: its command, and the menus close.
    Seen().clear();
    // Pressed without Alt: inside an open menu the bare key is enough.
    key('A', true);
    key('A', false);
    frames(3);
    const auto chosen = Only({msg::kCommand});
    ASSERT_EQ(chosen.size(), 1u);
    // About's number, 8. Quit in the other menu has 7, so this also shows that 'H' opened the
    // right one.
    EXPECT_EQ(pw::LowWord(chosen[0].wParam), 8u);
    const auto closed = Only({msg::kMenuSelect});
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(pw::LowWord(closed[0].wParam), 0xFFFFu);
    // The key's release reached the window: nothing stays down.
    EXPECT_FALSE(pw::GetKeyState('A') & 0x8000);
    // Alt was let go while the menu was opening; its release must not get lost either.
    EXPECT_FALSE(pw::GetKeyState(pw::vk::kMenu) & 0x8000);

    // Alt with a key no item has opens nothing; with a command item's key
    // sends its command.
    Seen().clear();
    // Alt stays down across both keys, so 'Q' finding no item must not stop 'G' from working
    // afterwards.
    key(pw::vk::kMenu, true);
    key('Q', true);
    key('Q', false);
    key('G', true);
    key('G', false);
    key(pw::vk::kMenu, false);
    frames(3);
    EXPECT_TRUE(Only({msg::kMenuSelect}).empty());
    const auto go = Only({msg::kCommand});
    ASSERT_EQ(go.size(), 1u);
    EXPECT_EQ(pw::LowWord(go[0].wParam), 9u);

    pw::DestroyWindow(window);
    pw::DestroyMenu(bar);
    Pump();
    pw::UnregisterWindowClass("KeyMenuTest");
    pw::SetBackend(pw::Backend::kAuto);
}

TEST(InProcessWindow, HasNoGLContext) {
    pw::SetBackend(pw::Backend::kInProcess);
    ASSERT_TRUE(pw::RegisterWindowClass("NoGL", &Recording));
    pw::CreateWindowParams params;
    params.className = "NoGL";
    const WindowHandle window = pw::CreateWindow(params);
    ASSERT_NE(window, platform::kNoWindow);
    // Having no context is an ordinary answer here, so code that draws must check for null before
    // using it.
    EXPECT_EQ(pw::GetGLContext(window), nullptr);
    pw::DestroyWindow(window);
    pw::UnregisterWindowClass("NoGL");
    pw::SetBackend(pw::Backend::kAuto);
}

}  // namespace

namespace {

// In a fresh process: what kAuto gives when the module cannot be loaded.
[[noreturn]] void CreateAutoWindowAndExit() {
    // Set before the first window is made, as the module is looked for at that time. The path
    // names no file, so loading must fail.
    setenv("VELTORUN_DESKTOP_MODULE", "/nonexistent/libveltorun-desktop.so", 1);
    pw::SetBackend(pw::Backend::kAuto);
    pw::RegisterWindowClass("Fallback", &Recording);
    pw::CreateWindowParams params;
    params.className = "Fallback";
    const WindowHandle window = pw::CreateWindow(params);
    // The exit code carries the result out of the process: 0 for an in-process window, 1 for no
    // window, 2 for another backend.
    int code = window == platform::kNoWindow                          ? 1
               : pw::WindowBackend(window) == pw::Backend::kInProcess ? 0
                                                                      : 2;
    // It still routes: an injected key arrives.
    HostEvent key;
    key.kind = HostEventKind::kKeyDown;
    key.key = 'Q';
    pw::InjectEvent(window, key);
    Pump();
    // Added as a separate bit, so both faults stay readable: a wrong backend that also lost the
    // key gives 2 | 4 = 6.
    if (Only({msg::kKeyDown}).size() != 1)
        code |= 4;
    // Leaves at once without running static destructors or exit handlers, so nothing from shutdown
    // can change the code.
    std::_Exit(code);
}

TEST(WindowFallbackDeathTest, WithoutTheDesktopModuleWindowsLiveInProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style starts the test program anew for the child instead of only forking, so
    // a module already loaded by an earlier test is not carried over. The empty pattern accepts
    // any error output.
    EXPECT_EXIT(CreateAutoWindowAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// In a fresh process with no video driver named: headless windows still
// exist in the desktop module, on SDL's offscreen driver, with a context.
[[noreturn]] void CreateHeadlessDesktopWindowAndExit() {
    // A driver named in the caller's environment would otherwise decide, and the headless choice
    // would go untested.
    unsetenv("SDL_VIDEODRIVER");
    setenv("VELTORUN_HEADLESS", "1", 1);
    pw::SetBackend(pw::Backend::kDesktop);
    pw::RegisterWindowClass("Headless", &Recording);
    pw::CreateWindowParams params;
    params.className = "Headless";
    const WindowHandle window = pw::CreateWindow(params);
    int code = window == platform::kNoWindow ? 1 : 0;
    // The context is tried only if there is a window. Code 1 means no window, code 2 a window
    // whose context is missing or cannot be made current.
    if (code == 0 && (!pw::GetGLContext(window) || !pw::GetGLContext(window)->MakeCurrent()))
        code = 2;
    std::_Exit(code);
}

TEST(WindowFallbackDeathTest, HeadlessWindowsLiveOnTheOffscreenDriver) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Run in a new process because the video driver is chosen when SDL's video starts, which
    // earlier tests here have already caused.
    EXPECT_EXIT(CreateHeadlessDesktopWindowAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
