/*
 * Tests when the mouse cursor object hides or shows the host's cursor, and how it keeps its three
 * settings in a file. The window tests move the mouse or advance a test timer, let the cursor
 * update, and read the effect as a change in the host's display count. The file tests need no
 * window: the load cases put chosen bytes in a temporary folder and check result, settings and
 * message box, while the save tests check the written bytes and the report of a failed write.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/box_recorder.h"
#include "platform/window/window.h"
#include "system_libraries/mouse_cursor.h"
#include "testing/input_test_window.h"
#include "testing/temp_folder.h"
#include "testing/test_timer.h"

// The cursor over the real game window (kept in process): the mouse moves
// through the window's event path, time through a test timer, and the host's
// cursor display count shows what a player would see.
namespace {

namespace pw = platform::window;
using ibis::CMouseCursor;

class MouseCursorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_window.Ok());
        m_hwnd = m_window.Window().GetHWND();
        m_cursor.emplace();
        // Set before the first Update, so resting time is measured on the test's clock from the
        // start.
        m_cursor->SetTimer(&m_timer);
        Move(100, 100);
        // Taken after the pointer is inside the client area with the cursor shown, so HostCount is
        // relative to that state whatever the host's count was before.
        m_baseCount = pw::GetCursorDisplayCount();
    }
    void Move(int x, int y) {
        m_window.MoveMouse(x, y);
        // The queued move has to be delivered before Update looks at the pointer.
        m_window.Pump();
        m_cursor->Update(m_hwnd);
    }
    // Advancing the timer alone hides nothing; the Update after it is what notices that the time
    // has passed.
    void Rest(std::uint32_t milliseconds) {
        m_timer.AdvanceMs(milliseconds);
        m_cursor->Update(m_hwnd);
    }
    // 0 while this cursor shows the host's cursor, -1 while it hides it: never further.
    int HostCount() const { return pw::GetCursorDisplayCount() - m_baseCount; }

    testsupport::CInputTestWindow m_window;
    testsupport::CTestTimer m_timer;
    // Optional, so that a test can destroy the cursor midway and look at the count afterwards.
    // Declared after the timer and the window, it is also destroyed before them.
    std::optional<CMouseCursor> m_cursor;
    platform::WindowHandle m_hwnd = platform::kNoWindow;
    int m_baseCount = 0;
};

TEST_F(MouseCursorTest, HidesAfterResting3000MsAndShowsOnTheNextMove) {
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kIdleSetting, true));
    Rest(2999);
    EXPECT_EQ(HostCount(), 0);
    // Brings the rest to exactly 3000 ms, which already counts as long enough.
    Rest(1);
    EXPECT_TRUE(m_cursor->IsIdleHidden());
    EXPECT_EQ(HostCount(), -1);
    Rest(5000);  // hidden once only
    EXPECT_EQ(HostCount(), -1);
    Move(101, 100);
    EXPECT_FALSE(m_cursor->IsIdleHidden());
    EXPECT_EQ(HostCount(), 0);
    // Turning the setting off while resting keeps it shown.
    Rest(2000);
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kIdleSetting, false));
    // The rest is now 7000 ms, far beyond the limit, so only the setting keeps the cursor shown.
    Rest(5000);
    EXPECT_EQ(HostCount(), 0);
}

TEST_F(MouseCursorTest, OutsideTheClientOrBehindAnotherWindowItAlwaysShows) {
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kIdleSetting, true));
    Rest(3000);
    ASSERT_EQ(HostCount(), -1);
    Move(-5, 10);  // left of the client area
    EXPECT_EQ(HostCount(), 0);
    // Leaving the client area ends the idle state itself, not just its effect on the display.
    EXPECT_FALSE(m_cursor->IsIdleHidden());
    m_cursor->SetHideByGame(true);
    // With no window passed, even the game's hide gives way.
    m_cursor->Update(platform::kNoWindow);
    EXPECT_EQ(HostCount(), 0);
}

TEST_F(MouseCursorTest, InputHidesAtMostOnceASecondAndAMoveShowsAgain) {
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kInputSetting, true));
    m_cursor->HideByInput();  // 1000 ms after the clock's start
    EXPECT_TRUE(m_cursor->IsInputHidden());
    EXPECT_EQ(HostCount(), -1);
    m_timer.AdvanceMs(400);
    Move(120, 100);
    EXPECT_FALSE(m_cursor->IsInputHidden());
    EXPECT_EQ(HostCount(), 0);
    // 400 + 599 = 999 ms since the last hide, so the next request is ignored; one more millisecond
    // completes the second and it works again.
    m_timer.AdvanceMs(599);
    m_cursor->HideByInput();
    EXPECT_EQ(HostCount(), 0);
    m_timer.AdvanceMs(1);
    m_cursor->HideByInput();
    EXPECT_EQ(HostCount(), -1);
    // Turning the setting off shows the cursor it hid.
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kInputSetting, false));
    EXPECT_FALSE(m_cursor->IsInputHidden());
    EXPECT_EQ(HostCount(), 0);
}

TEST_F(MouseCursorTest, RequestHideNeedsItsSettingAndSharesTheSecond) {
    // Refused while its setting is off, and the refusal does not use up the second: the same call
    // succeeds below without any time passing.
    m_cursor->HideByRequest();
    EXPECT_EQ(HostCount(), 0);
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kRequestSetting, true));
    // Turned on so that the refusal of the input hide below can come only from the limit the two
    // share.
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kInputSetting, true));
    m_cursor->HideByRequest();
    EXPECT_TRUE(m_cursor->IsRequestHidden());
    EXPECT_EQ(HostCount(), -1);
    m_cursor->HideByInput();  // within the same second
    EXPECT_FALSE(m_cursor->IsInputHidden());
    Move(130, 100);
    EXPECT_FALSE(m_cursor->IsRequestHidden());
    EXPECT_EQ(HostCount(), 0);
}

TEST_F(MouseCursorTest, TheGamesHideWinsUntilAMenuOpensOrTheGameEndsIt) {
    m_cursor->SetHideByGame(true);
    EXPECT_TRUE(m_cursor->IsHiddenByGame());
    EXPECT_EQ(HostCount(), -1);
    // A move ends idle, input and request hides, but not the game's.
    Move(140, 100);
    EXPECT_EQ(HostCount(), -1);
    // The open menu overrides the game's hide without clearing it, so the cursor is hidden again
    // once the menu closes.
    m_cursor->SetMenuOpen(true);
    m_cursor->Update(m_hwnd);
    EXPECT_EQ(HostCount(), 0);
    m_cursor->SetMenuOpen(false);
    m_cursor->Update(m_hwnd);
    EXPECT_EQ(HostCount(), -1);
    // Turning idle hiding off does not show a cursor the game hides.
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kIdleSetting, true));
    ASSERT_TRUE(m_cursor->SetSetting(CMouseCursor::kIdleSetting, false));
    EXPECT_EQ(HostCount(), -1);
    m_cursor->SetHideByGame(false);
    EXPECT_EQ(HostCount(), 0);
    // A cursor deleted while it hides gives the host's cursor back.
    m_cursor->SetHideByGame(true);
    // Runs the destructor while the cursor is hidden; the count must return to where it started.
    m_cursor.reset();
    EXPECT_EQ(HostCount(), 0);
}

TEST_F(MouseCursorTest, SettingsOfAnotherKindAreRefused) {
    bool on = true;
    // The valid kinds are 0 to 2, so 3 and -1 are the nearest values outside on either side.
    EXPECT_FALSE(m_cursor->SetSetting(3, true));
    EXPECT_FALSE(m_cursor->SetSetting(-1, true));
    EXPECT_FALSE(m_cursor->GetSetting(3, on));
    ASSERT_TRUE(m_cursor->SetSetting(2, true));
    ASSERT_TRUE(m_cursor->GetSetting(2, on));
    EXPECT_TRUE(on);
    // Setting 0 was not touched, so this reads the default. The variable still holds true from the
    // read before, so the false must have been written by this call.
    ASSERT_TRUE(m_cursor->GetSetting(0, on));
    EXPECT_FALSE(on);
}

// ---- The settings file ----

// A 32-bit int as the file holds it: four bytes, the low byte first.
std::string I32(std::int32_t value) {
    std::string bytes(4, '\0');
    // Byte i takes bits 8 * i and up, so 2 becomes 02 00 00 00. The unsigned cast keeps the sign
    // out of the shift.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

std::string Magic() {
    // The explicit length keeps the zero byte; without it the string would end after three
    // characters.
    return std::string("WMC\0", 4);
}

struct FileCase {
    const char* name;
    std::string bytes;  // "<none>": no file at all
    bool result;
    // Because loading starts with all three on, true can mean unchanged or loaded as on, while
    // false means the load changed it.
    bool settings[3];  // after loading over all three on
    bool box;          // the read failure is reported
};

class MouseCursorFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(MouseCursorFileTest, Loads) {
    const FileCase& c = GetParam();
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // An absent file and an empty one are different cases: the first succeeds and changes nothing,
    // the second fails with a report.
    if (c.bytes != "<none>") {
        ASSERT_TRUE(folder.Write("MouseCursorSetting.sav", c.bytes));
    }
    // Made before Load, so that a box shown during loading is recorded.
    platform::dialog::CBoxRecorder boxes;
    CMouseCursor cursor;
    for (int kind = 0; kind < 3; ++kind)
        cursor.SetSetting(kind, true);
    EXPECT_EQ(cursor.Load(folder.System()), c.result);
    for (int kind = 0; kind < 3; ++kind) {
        bool on = false;
        ASSERT_TRUE(cursor.GetSetting(kind, on));
        EXPECT_EQ(on, c.settings[kind]) << "setting " << kind;
    }
    const std::vector<std::string> texts = boxes.RecordedTexts();
    // The exact count also proves that the quiet refusals show no box.
    ASSERT_EQ(texts.size(), c.box ? 1u : 0u);
    if (c.box) {
        // The Japanese text says that loading failed.
        EXPECT_NE(texts[0].find("の読み込みに失敗しました"), std::string::npos) << texts[0];
    }
}

// After the four magic bytes comes a version, then version + 1 settings of four bytes each.
// Settings the version lacks end up off, and a nonzero value such as 5 counts as on. A file cut
// off after two of three values fails but keeps those two, so the third stays on. A cut header
// fails quietly, unlike an empty file.
INSTANTIATE_TEST_SUITE_P(
    Cases, MouseCursorFileTest,
    testing::Values(
        FileCase{"Version2", Magic() + I32(2) + I32(0) + I32(5) + I32(0), true, {false, true, false}, false},
        FileCase{"Version1LeavesTheThirdOff",
                 Magic() + I32(1) + I32(1) + I32(0),
                 true,
                 {true, false, false},
                 false},
        FileCase{"Version0HasOnlyTheFirst", Magic() + I32(0) + I32(0), true, {false, false, false}, false},
        FileCase{"NoFileChangesNothing", "<none>", true, {true, true, true}, false},
        FileCase{"EmptyFileIsReported", "", false, {true, true, true}, true},
        FileCase{"WrongMagicRefusedQuietly",
                 std::string("WMD\0", 4) + I32(2) + I32(0) + I32(0) + I32(0),
                 false,
                 {true, true, true},
                 false},
        FileCase{"Version3RefusedQuietly",
                 Magic() + I32(3) + I32(0) + I32(0) + I32(0),
                 false,
                 {true, true, true},
                 false},
        FileCase{"ShortFileKeepsWhatWasRead",
                 Magic() + I32(2) + I32(0) + I32(0),
                 false,
                 {false, false, true},
                 false},
        FileCase{"ShortHeader", "WM", false, {true, true, true}, false}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(MouseCursorSaveTest, WritesVersion2AndReadsItBack) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    CMouseCursor cursor;
    cursor.SetSetting(0, true);
    cursor.SetSetting(2, true);
    ASSERT_TRUE(cursor.Save(folder.System()));
    // Twenty bytes: magic, version and three ints. Setting 1 was left alone and is written as 0.
    EXPECT_EQ(folder.Read("MouseCursorSetting.sav"), Magic() + I32(2) + I32(1) + I32(0) + I32(1));
    CMouseCursor again;
    ASSERT_TRUE(again.Load(folder.System()));
    bool on = false;
    EXPECT_TRUE(again.GetSetting(0, on) && on);
    // The variable is still true from the line above, so a false here was really read from the
    // loaded settings.
    EXPECT_TRUE(again.GetSetting(1, on) && !on);
    EXPECT_TRUE(again.GetSetting(2, on) && on);
}

TEST(MouseCursorSaveTest, AFailedWriteIsReportedWithThePath) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // A file where the folder should be: nothing can be written below it.
    ASSERT_TRUE(folder.Write("NotAFolder", "x"));
    platform::dialog::CBoxRecorder boxes;
    CMouseCursor cursor;
    EXPECT_FALSE(cursor.Save(folder.System("NotAFolder\\")));
    const std::vector<std::string> texts = boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The Japanese text says that saving failed; the check after it makes sure the message also
    // names the file.
    EXPECT_NE(texts[0].find("の保存に失敗しました"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("MouseCursorSetting.sav"), std::string::npos) << texts[0];
}

}  // namespace
