// The open-file dialog on a real X display (a virtual one of xvfb-run), as the
// "FileDialog" library shows it: a name that names no file is refused and
// the dialog stays; a file picked from the listing is returned. The dialog
// runs on this thread as it runs on the game's; a second thread plays the
// person with xdotool. Run by ctest under xvfb-run only; skipped elsewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "system_libraries/filedialog/open_file_dlg.h"
#include "testing/temp_folder.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "VeltoRunOpenTest";

// Places in the dialog's 560 x 380 client area, top left first, as its
// fixed layout puts them: the first row of the listing, the name field, and
// the open button before and after the line that says a name was not found.
constexpr int kFirstEntryX = 60, kFirstEntryY = 57;
constexpr int kNameX = 280, kNameY = 311;
constexpr int kOpenX = 48, kOpenY = 334, kOpenAfterMissingY = 351;

std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// The dialog's window id, "" while there is none.
std::string DialogWindow() {
    std::string id =
        Output(std::string("xdotool search --onlyvisible --name '^") + kTitle + "$' 2>/dev/null");
    return id.substr(0, id.find('\n'));
}

bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// A click as a person makes it: the pointer moves there, then the button
// goes down and up a frame or two apart.
bool Click(const std::string& window, int x, int y) {
    return Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1 sleep 0.3");
}

TEST(OpenDialogX11, RefusesAMissingFileAndReturnsAListedOne) {
    if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under xvfb-run from ctest";
    setenv("VELTORUN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    testsupport::TempFolder folder("veltorun-open");
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.Write("listed.txt", "here\n"));

    std::atomic<bool> returned{false};
    std::atomic<bool> stayedOnMissing{false};
    std::thread person([&] {
        std::string window;
        for (int i = 0; i < 100 && window.empty() && !returned; ++i) {
            std::this_thread::sleep_for(100ms);
            window = DialogWindow();
        }
        if (window.empty())
            return;
        std::this_thread::sleep_for(500ms);  // its first frames
        // A name that names no file: Open is refused, the dialog stays.
        if (!Click(window, kNameX, kNameY) || !Shell("xdotool type --delay 50 missing.txt") ||
            !Click(window, kOpenX, kOpenY))
            return;
        std::this_thread::sleep_for(1s);
        stayedOnMissing = !returned && DialogWindow() == window;
        // The listed file picked from the listing, then Open: one line lower
        // now, below the line that names the missing file, so the dialog ends
        // only when that line was shown.
        Click(window, kFirstEntryX, kFirstEntryY);
        Click(window, kOpenX, kOpenAfterMissingY);
        // Still open: closed as a window manager would, so that the test ends.
        for (int i = 0; i < 30 && !returned; ++i)
            std::this_thread::sleep_for(100ms);
        if (!returned)
            Shell(testsupport::BuiltProgram("player-check") + " close " + window + " >/dev/null");
    });

    filedialog::COpenFileDlg dialog;
    dialog.SetTitle(kTitle);
    ASSERT_TRUE(dialog.SetFolder(folder.SystemFolder()));
    const bool chosen = dialog.Show();
    returned = true;
    person.join();

    EXPECT_TRUE(stayedOnMissing) << "the dialog did not stay open on a missing file";
    ASSERT_TRUE(chosen);
    EXPECT_EQ(dialog.GetFileName(), folder.System("listed.txt"));
    EXPECT_TRUE(DialogWindow().empty());
}

}  // namespace
