// A program's dialog with typed controls on a real X display (a virtual
// Xvfb display): the editable edit opens with the keyboard and its text all
// selected, so typing replaces it; Tab moves to the combo box's typed line;
// Enter presses the default button, which reads both lines. The dialog runs
// on this thread; a second thread plays the person with xdotool. Run by ctest
// under Xvfb only; skipped elsewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog/modal_dialog.h"
#include "testing/golden_image.h"
#include "testing/test_game.h"
#include "app/tests/x11/x11_shell.h"

namespace {

using namespace std::chrono_literals;
namespace pd = platform::dialog;

constexpr const char* kTitle = "VeltoRunTypedTest";
constexpr int kEditId = 10;
constexpr int kComboId = 11;

std::string g_edit;
std::string g_combo;

std::intptr_t Procedure(platform::WindowHandle dialog, pd::DialogMessage message, std::uintptr_t first,
                        std::intptr_t) {
    if (message == pd::DialogMessage::kInitDialog) {
        pd::ComboAddString(dialog, kComboId, "beta");
        pd::ComboAddString(dialog, kComboId, "alpha");
    } else if (message == pd::DialogMessage::kCommand && (first & 0xFFFF) == pd::kCommandOk) {
        g_edit = pd::GetItemText(dialog, kEditId);
        g_combo = pd::GetItemText(dialog, kComboId);
        pd::EndDialog(dialog, pd::kCommandOk);
    } else if (message == pd::DialogMessage::kCommand && (first & 0xFFFF) == pd::kCommandCancel) {
        pd::EndDialog(dialog, pd::kCommandCancel);
    }
    return 0;
}

using x11test::Output;

std::string DialogWindow() {
    return x11test::WindowTitled(std::string("^") + kTitle + "$");
}

// True once the dialog has drawn itself: the light grey face below its
// controls instead of an undrawn window's black.
bool Drawn(const std::string& window) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    if (!x11test::WindowPicture(window, x11test::BuildFile("typed-dialog-shot.png"), width, height, bgra) ||
        width < 8 || height < 8)
        return false;
    const std::size_t at = (static_cast<std::size_t>(height - 3) * width + width / 2) * 4;
    return bgra[at] > 150 && bgra[at + 1] > 150 && bgra[at + 2] > 150;
}

TEST(TypedDialogX11, TypingReplacesTheEditAndFillsTheComboBox) {
    if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under Xvfb from ctest";
    setenv("VELTORUN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    pd::DialogTemplate t;
    t.caption = kTitle;
    t.width = 160;
    t.height = 60;
    pd::ControlTemplate edit{kEditId, pd::ControlKind::kEdit, "7", 4, 4, 100, 12};
    edit.editable = true;
    pd::ControlTemplate combo{kComboId, pd::ControlKind::kListBox, "", 4, 22, 100, 40};
    combo.dropDown = true;
    combo.sorted = true;
    pd::ControlTemplate ok{pd::kCommandOk, pd::ControlKind::kPushButton, "OK", 110, 40, 40, 14};
    ok.defaultButton = true;
    t.controls = {edit, combo, ok};

    std::atomic<bool> returned{false};
    std::atomic<bool> shown{false};
    std::thread person([&] {
        const std::string window = x11test::WaitForWindow(DialogWindow, returned);
        if (window.empty())
            return;
        shown = true;
        // The edit takes the keyboard when the dialog starts; typing waits
        // until the dialog has drawn itself, however slow the machine.
        x11test::WaitUntil([&] { return returned || Drawn(window); }, 30s, 200ms);
        std::system(
            ("xdotool windowfocus --sync " + window +
             " sleep 0.3 type --delay 80 42; xdotool key --delay 80 Tab; xdotool type --delay 80 gamma;"
             " sleep 0.3; xdotool key Return")
                .c_str());
        x11test::WaitUntil([&] { return returned.load(); }, 10s);
        if (!returned)
            std::system(
                (testsupport::BuiltProgram("player-check") + " close " + window + " >/dev/null").c_str());
    });
    const std::intptr_t result = pd::RunModal(t, platform::kNoWindow, &Procedure, 0);
    returned = true;
    person.join();
    ASSERT_TRUE(shown) << "the dialog showed no window (its reason, if any, is on stderr above)";
    EXPECT_EQ(result, pd::kCommandOk);
    EXPECT_EQ(g_edit, "42");
    EXPECT_EQ(g_combo, "gamma");
}

}  // namespace
