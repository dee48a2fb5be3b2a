/*
 * Runs the win32only wrappers for windows, timers, menus and DIB surfaces against the platform
 * layer. Creation and destruction messages reach a window's callback during the calls that cause
 * them, while posted messages and timer ticks wait until Pump dispatches them. Many checks concern
 * ownership: what is still alive, and who may destroy it, once a wrapper has gone or been
 * released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/window/kit/accelerator.h"
#include "foundation/gui/dib_surface.h"
#include "platform/window/kit/menu.h"
#include "platform/window/kit/timer.h"
#include "platform/window/kit/window.h"

namespace {

namespace pw = platform::window;
using platform::WindowHandle;

// Notes each message and then passes it to DefWindowProc, so a window under test behaves as it
// would by default and the log is the only addition.
class CRecordingCallback final : public win32only::CWindowCallback {
public:
    pw::LResult OnMessage(WindowHandle window, std::uint32_t message, pw::WParam first,
                          pw::LParam second) override {
        messages.push_back(message);
        return pw::DefWindowProc(window, message, first, second);
    }
    std::vector<std::uint32_t> messages;
};

// Returns as soon as the queue is empty instead of waiting, so a test can also use it to show that
// nothing more arrives.
void Pump() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

// Time for the timer test, moved by hand so that ticks fall due without any real waiting.
std::uint64_t g_now = 0;
std::uint64_t TestClock() {
    return g_now;
}

// The wrappers run on windows that live in this process; the routing below
// them is the same for desktop windows (platform tests).
class WindowWrappers : public ::testing::Test {
protected:
    void SetUp() override { pw::SetBackend(pw::Backend::kInProcess); }
    // The backend choice is not tied to the fixture object, so it is put back for tests that run
    // later.
    void TearDown() override { pw::SetBackend(pw::Backend::kAuto); }
};

TEST_F(WindowWrappers, CallbackSeesEveryMessageFromNcCreateToDestroy) {
    // Declared outside the block because the window's destructor still sends kDestroy to it, and
    // the log is read after that.
    CRecordingCallback callback;
    {
        win32only::CWindow window;
        window.m_className = "WrapperOrder";
        window.m_callback = &callback;
        ASSERT_TRUE(window.Create());
        EXPECT_NE(window.GetHandle(), platform::kNoWindow);
        EXPECT_EQ(win32only::CWindow::FromHandle(window.GetHandle()), &window);
    }
    // kDestroy is the last one it sees: the entry is gone after it.
    EXPECT_EQ(callback.messages,
              (std::vector<std::uint32_t>{pw::msg::kNcCreate, pw::msg::kCreate, pw::msg::kDestroy}));
    // The destructor unregistered the class: the name is free again.
    EXPECT_TRUE(pw::RegisterWindowClass("WrapperOrder", &win32only::CWindow::WindowProc));
    // The registration above was made by the test itself, so the test has to give the name back.
    EXPECT_TRUE(pw::UnregisterWindowClass("WrapperOrder"));
}

TEST_F(WindowWrappers, WithoutCreationParameterEverythingIsDefault) {
    CRecordingCallback callback;
    win32only::CWindow window;
    window.m_className = "WrapperDefault";
    window.m_callback = &callback;
    // The window procedure then gets no pointer to this object at creation and cannot route
    // messages to the callback, although one is set.
    window.m_withoutCreateParam = true;
    ASSERT_TRUE(window.Create());
    const WindowHandle handle = window.GetHandle();
    pw::PostMessage(handle, pw::msg::kClose, 0, 0);
    Pump();
    // Default handling closed it; the callback never heard a thing.
    EXPECT_TRUE(callback.messages.empty());
    EXPECT_FALSE(pw::IsWindow(handle));
}

TEST_F(WindowWrappers, RecordThatLeavesItsWindowToItsOwner) {
    CRecordingCallback callback;
    WindowHandle handle = platform::kNoWindow;
    {
        win32only::CWindow window;
        window.m_className = "WrapperOwned";
        window.m_callback = &callback;
        // The destructor will now leave the window alive, and closing it falls to the test.
        window.m_ownsWindow = false;
        ASSERT_TRUE(window.Create());
        handle = window.GetHandle();
        // The handle stays after kDestroy; the owner asks the window.
        ASSERT_TRUE(pw::DestroyWindow(handle));
        EXPECT_EQ(window.GetHandle(), handle);
        // The first window is already destroyed. This one is alive when the block ends, which is
        // the case the checks below need.
        ASSERT_TRUE(window.Create());
        handle = window.GetHandle();
        // Forgets the creation and destruction messages, so the log that must stay empty covers
        // the record's destructor and everything after it.
        callback.messages.clear();
    }
    // The record went, its window stays, cut off: default handling only.
    EXPECT_TRUE(pw::IsWindow(handle));
    EXPECT_EQ(win32only::CWindow::FromHandle(handle), nullptr);
    pw::PostMessage(handle, pw::msg::kClose, 0, 0);
    Pump();
    EXPECT_TRUE(callback.messages.empty());
    EXPECT_FALSE(pw::IsWindow(handle));
    // A class cannot be unregistered while a window of it exists, so this comes after kClose has
    // destroyed the window.
    pw::UnregisterWindowClass("WrapperOwned");  // when the destructor could not
}

TEST_F(WindowWrappers, SecondWindowOfOneClassFails) {
    win32only::CWindow first;
    first.m_className = "WrapperTwice";
    win32only::CWindow second;
    second.m_className = "WrapperTwice";
    ASSERT_TRUE(first.Create());
    // The first object still holds the class name, so the second gets neither a class nor a
    // handle.
    EXPECT_FALSE(second.Create());
    EXPECT_EQ(second.GetHandle(), platform::kNoWindow);
    // Creating again replaces the first one's window.
    const WindowHandle before = first.GetHandle();
    ASSERT_TRUE(first.Create());
    EXPECT_FALSE(pw::IsWindow(before));
    EXPECT_TRUE(pw::IsWindow(first.GetHandle()));
}

TEST_F(WindowWrappers, TimerOneTicksAndStopsWithItsObject) {
    // Set before the timer starts, so its 200 ms count from 0 and the ticks fall due at 200 and
    // 400.
    pw::SetTimerClock(&TestClock);
    g_now = 0;
    CRecordingCallback callback;
    win32only::CWindow window;
    window.m_className = "WrapperTimer";
    window.m_callback = &callback;
    ASSERT_TRUE(window.Create());
    {
        win32only::CTimer timer;
        ASSERT_TRUE(timer.Start(window.GetHandle(), 200));
        EXPECT_EQ(timer.m_id, 1u);
        g_now = 200;
        Pump();
        g_now = 400;
        Pump();
    }
    // A third tick would be due now, but the timer's destructor ran at 400. A total of 2 shows
    // that it stopped the timer.
    g_now = 600;
    Pump();
    int ticks = 0;
    // The log also holds the creation messages, so only kTimer entries are counted; each
    // comparison adds 0 or 1.
    for (std::uint32_t m : callback.messages)
        ticks += m == pw::msg::kTimer;
    EXPECT_EQ(ticks, 2);
    pw::SetTimerClock(nullptr);
}

TEST(Menu, ItemsChecksAndSubMenus) {
    win32only::CMenu menu;
    EXPECT_FALSE(menu.InsertItem(0, "none", 1));  // no menu yet
    ASSERT_TRUE(menu.CreatePopup());
    ASSERT_TRUE(menu.InsertItem(0, "one", 40010));
    ASSERT_TRUE(menu.InsertItem(1, "two", 40011));
    ASSERT_TRUE(menu.SetRadioCheck(40010, true));
    EXPECT_TRUE(menu.IsChecked(40010));
    EXPECT_FALSE(menu.IsChecked(40011));
    ASSERT_TRUE(menu.SetRadioCheck(40010, false));
    EXPECT_FALSE(menu.IsChecked(40010));
    // Checked but disabled is not "exactly checked".
    ASSERT_TRUE(menu.SetRadioCheck(40011, true));
    // The checked bit is still set here, so the expected false shows that IsChecked compares the
    // whole state and does not test one bit.
    pw::SetMenuItemState(menu.GetHandle(), 40011, pw::menuflag::kChecked | pw::menuflag::kGrayed);
    EXPECT_FALSE(menu.IsChecked(40011));

    win32only::CMenu sub;
    ASSERT_TRUE(sub.CreatePopup());
    sub.InsertItem(0, "inner", 40020);
    const pw::MenuHandle subHandle = sub.GetHandle();
    // Attaching the same handle without ownership keeps sub's destructor from destroying a menu
    // that the parent destroys.
    sub.Attach(subHandle, false);  // the parent menu owns it from here
    ASSERT_TRUE(menu.InsertSubMenu("debug", subHandle));
    // "one" and "two" hold positions 0 and 1, so the submenu was appended at 2.
    EXPECT_EQ(pw::GetSubMenu(menu.GetHandle(), 2), subHandle);
    // The id lies inside the submenu, yet it is found from the parent; 0 is the state of an item
    // with no marks.
    EXPECT_EQ(pw::GetMenuItemState(menu.GetHandle(), 40020), 0);
    menu.Release();
    EXPECT_FALSE(pw::IsMenu(subHandle));
}

TEST(DIBSurface, PitchRowsAndFill) {
    win32only::CDIBSurface surface;
    surface.FillColor(1, 2, 3);  // never created: nothing happens
    EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
    EXPECT_FALSE(surface.HasColour());

    ASSERT_TRUE(surface.Create(platform::kNoWindow, 5, 3));
    // Five pixels of 4 bytes make 20 bytes, padded to a pitch of 32, which is 8 pixels. The 3 rows
    // become 4.
    EXPECT_EQ(surface.GetPitch(), 32);
    EXPECT_EQ(surface.GetBufferWidth(), 8);
    EXPECT_EQ(surface.GetBufferRows(), 4);
    EXPECT_EQ(surface.GetWidth(), 5);
    EXPECT_EQ(surface.GetHeight(), 3);
    EXPECT_EQ(surface.GetBitsPerPixel(), 32);
    EXPECT_EQ(surface.GetAlphaAddress(0, 0), nullptr);
    // Two pixels along and one row down is 8 + 32 = 40 bytes, so lower rows lie at higher
    // addresses.
    EXPECT_EQ(surface.GetPixelAddress(2, 1) - surface.GetPixelAddress(0, 0), 2 * 4 + 32);

    surface.FillColor(0x11, 0x22, 0x33);
    const std::uint8_t* p = surface.GetPixelAddress(4, 2);
    // Bytes are stored blue, green, red, alpha, the reverse of the argument order, and the fill
    // makes alpha opaque.
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x11);
    EXPECT_EQ(p[3], 255);
    // Padding past the width and the extra row stay untouched.
    EXPECT_EQ(surface.GetPixelAddress(5, 0)[0], 0);
    EXPECT_EQ(surface.GetPixelAddress(0, 3)[0], 0);

    // The count starts at 0, so one AddRef and one Release bring it back there, which frees the
    // pixels but not this stack object.
    EXPECT_EQ(surface.AddRef(), 1);
    EXPECT_EQ(surface.Release(), 0);
    EXPECT_FALSE(surface.IsCreated());
    EXPECT_EQ(surface.GetWidth(), 0);
    EXPECT_FALSE(surface.Create(platform::kNoWindow, 0, 10));
    // At 4 bytes a pixel this would be 40,000,000,000 bytes, more than a 32-bit size can hold.
    EXPECT_FALSE(surface.Create(platform::kNoWindow, 100000, 100000));
    EXPECT_FALSE(surface.IsCreated());
}

}  // namespace
