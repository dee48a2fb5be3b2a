// The virtual machine's error dialog on a real X display (a virtual Xvfb
// display), as it shows "main関数の処理が終わりました" when a script's main
// function returns: its check box "次回以降このｴﾗｰはｽｷｯﾌﾟする" is drawn with a
// frame around its white square, on every side. The dialog runs on this
// thread; a second thread takes its picture and closes it with Escape. Run
// by ctest under Xvfb only; skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/x11/x11_shell.h"
#include "foundation/text/sjis_literal.h"
#include "script_vm/dialogs/vm_error_dialog.h"
#include "testing/golden_image.h"
#include "testing/test_game.h"

namespace {

using namespace std::chrono_literals;

std::string DialogWindow() {
    return x11test::WindowTitled("^Kolm3VM");
}

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
    int Grey(int x, int y) const {  // the darkest channel
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
        return std::min({bgra[at], bgra[at + 1], bgra[at + 2]});
    }
    bool White(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
        return bgra[at] == 255 && bgra[at + 1] == 255 && bgra[at + 2] == 255;
    }
};

// The dialog's picture once it has drawn itself (the light face at its
// bottom instead of an undrawn window's black); false until then.
bool TakeShot(const std::string& window, Shot& shot) {
    if (!x11test::WindowPicture(window, x11test::BuildFile("vm-error-dialog-shot.png"), shot.width, shot.height,
                                shot.bgra) ||
        shot.width < 64 || shot.height < 64)
        return false;
    return shot.Grey(shot.width / 2, shot.height - 3) > 150;
}

TEST(VMErrorDialogX11, CheckBoxShowsItsFrame) {
    if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under Xvfb from ctest";
    setenv("VELTORUN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    usernotice::CVMErrorDialog dialog(common::SJ("main関数の処理が終わりました"), {"main"}, false);
    std::atomic<bool> returned{false};
    Shot shot;
    bool shotTaken = false;
    std::thread person([&] {
        const std::string window = x11test::WaitForWindow(DialogWindow, returned);
        if (window.empty())
            return;
        x11test::WaitUntil([&] { return returned || (shotTaken = TakeShot(window, shot)); }, 30s, 200ms);
        std::system(("xdotool windowfocus --sync " + window + " sleep 0.3 key Escape").c_str());
        x11test::WaitUntil([&] { return returned.load(); }, 10s);
        if (!returned)
            std::system((testsupport::BuiltProgram("player-check") + " close " + window + " >/dev/null").c_str());
    });
    const std::intptr_t result = dialog.DoModal(platform::kNoWindow);
    returned = true;
    person.join();
    EXPECT_EQ(result, 0);  // Escape stops
    ASSERT_TRUE(shotTaken) << "the dialog was not seen drawn";

    // The check box's square: the white area in the band between the call
    // stack's list (its bottom 120 units down) and the buttons (144 units),
    // at the dialog's left edge.
    const int top = shot.height * 121 / 165, bottom = shot.height * 143 / 165, right = shot.width * 20 / 263;
    int left = shot.width, upper = shot.height, rightmost = -1, lower = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < right; ++x)
            if (shot.White(x, y)) {
                left = std::min(left, x);
                rightmost = std::max(rightmost, x);
                upper = std::min(upper, y);
                lower = std::max(lower, y);
            }
    ASSERT_GE(rightmost - left, 8) << "no check box square found";
    ASSERT_GE(lower - upper, 8);
    // Each side just outside the square: a frame clearly darker than the
    // dialog's face (240), along the side's whole length but the rounded
    // corners.
    struct Side {
        const char* name;
        int x0, y0, dx, dy, length;
    };
    const Side sides[] = {
        {"left", left - 1, upper + 2, 0, 1, lower - upper - 3},
        {"right", rightmost + 1, upper + 2, 0, 1, lower - upper - 3},
        {"top", left + 2, upper - 1, 1, 0, rightmost - left - 3},
        {"bottom", left + 2, lower + 1, 1, 0, rightmost - left - 3},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        int framed = 0;
        for (int i = 0; i < side.length; ++i)
            framed += shot.Grey(side.x0 + i * side.dx, side.y0 + i * side.dy) <= 200;
        EXPECT_EQ(framed, side.length);
    }
}

}  // namespace
