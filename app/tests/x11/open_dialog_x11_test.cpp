// The open-file dialog on a real X display (a virtual Xvfb display), as the
// "FileDialog" library shows it: a name that names no file is refused and
// the dialog stays; a file picked from the listing is returned. The dialog
// runs on this thread as it runs on the game's; a second thread plays the
// person with xdotool. Run by ctest under Xvfb only; skipped elsewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "system_libraries/filedialog/open_file_dlg.h"
#include "testing/golden_image.h"
#include "testing/temp_folder.h"
#include "testing/test_game.h"
#include "app/tests/x11/x11_shell.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "VeltoRunOpenTest";

// Places in the dialog's 560 x 380 client area, top left first, as its
// fixed layout puts them: the first row of the listing, the name field, and
// the open button before and after the line that says a name was not found
// pushes it down.
constexpr int kFirstEntryX = 60, kFirstEntryY = 57;
constexpr int kNameX = 280, kNameY = 311;
constexpr int kOpenX = 48, kOpenY = 334, kOpenAfterMissingY = 351;

using x11test::Output;

// The dialog's window id, "" while there is none.
std::string DialogWindow() {
    return x11test::WindowTitled(std::string("^") + kTitle + "$");
}

using x11test::Shell;

// A click as a person makes it: the pointer moves there, then the button
// goes down and up a few frames apart.
bool Click(const std::string& window, int x, int y) {
    return Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                 " sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 sleep 0.3");
}

// The dialog's picture, blue, green, red, alpha; false when none was taken.
bool Picture(const std::string& window, const std::string& shot, int& width, int& height,
             std::vector<std::uint8_t>& bgra) {
    return x11test::WindowPicture(window, shot, width, height, bgra) && width > 300 && height > kOpenAfterMissingY;
}

// True once the dialog has drawn itself: the window's light grey background
// below the buttons instead of an undrawn window's black.
bool Drawn(const std::string& window, const std::string& shot) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    if (!Picture(window, shot, width, height, bgra))
        return false;
    const std::size_t at = (static_cast<std::size_t>(height - 4) * width + 300) * 4;
    return bgra[at] > 200 && bgra[at + 1] > 200 && bgra[at + 2] > 200;
}

// True when the dialog shows the line that a name was not found: the open
// button then stands one line lower, where the window's plain background was.
bool ShowsNotFound(const std::string& window, const std::string& shot) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    if (!Picture(window, shot, width, height, bgra))
        return false;
    // Left of the button's label, clear of its glyphs.
    const std::size_t at = (static_cast<std::size_t>(kOpenAfterMissingY) * width + 14) * 4;
    const int blue = bgra[at], red = bgra[at + 2];
    return blue - red > 30;  // the button's blue, not the grey background
}

TEST(OpenDialogX11, RefusesAMissingFileAndReturnsAListedOne) {
    if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under Xvfb from ctest";
    setenv("VELTORUN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    testsupport::TempFolder folder("veltorun-open");
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.Write("listed.txt", "here\n"));
    const std::string shot = x11test::BuildFile("open-dialog-shot.png");

    std::atomic<bool> returned{false};
    std::atomic<bool> stayedOnMissing{false};
    std::thread person([&] {
        const std::string window = x11test::WaitForWindow(DialogWindow, returned);
        if (window.empty())
            return;
        x11test::WaitUntil([&] { return returned || Drawn(window, shot); }, 30s, 200ms);
        // A name that names no file: Open is refused and the dialog stays,
        // saying so. (On a slow machine a click or a key may come before the
        // dialog takes it: tried again until the line shows.)
        bool notFound = false;
        for (int attempt = 0; attempt < 5 && !notFound && !returned; ++attempt) {
            Click(window, kNameX, kNameY);
            Shell("xdotool key ctrl+a");
            std::this_thread::sleep_for(200ms);
            Shell("xdotool type --delay 80 missing.txt");
            Click(window, kOpenX, kOpenY);
            std::this_thread::sleep_for(500ms);
            notFound = ShowsNotFound(window, shot);
        }
        stayedOnMissing = notFound && !returned && DialogWindow() == window;
        // The listed file picked from the listing, then Open (one line lower now).
        for (int attempt = 0; notFound && attempt < 5 && !returned; ++attempt) {
            Click(window, kFirstEntryX, kFirstEntryY);
            Click(window, kOpenX, kOpenAfterMissingY);
            x11test::WaitUntil([&] { return returned.load(); }, 5s);
        }
        // Still open: closed as a window manager would, so that the test ends.
        if (!returned)
            Shell(testsupport::BuiltProgram("player-check") + " close " + window + " >/dev/null");
    });

    filedialog::COpenFileDlg dialog;
    dialog.SetTitle(kTitle);
    ASSERT_TRUE(dialog.SetFolder(folder.SystemFolder()));
    const bool chosen = dialog.Show();
    returned = true;
    person.join();

    EXPECT_TRUE(stayedOnMissing) << "the dialog did not stay open, saying the file is missing";
    ASSERT_TRUE(chosen);
    EXPECT_EQ(dialog.GetFileName(), folder.System("listed.txt"));
    EXPECT_TRUE(DialogWindow().empty());
}

}  // namespace
