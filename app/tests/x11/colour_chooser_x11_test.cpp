// The parts inspector's colour chooser on a real X display (a virtual Xvfb
// display): the program, in debug mode, opens the parts inspector from the
// debug menu and its "ビュー画面(&V) > 背景色(&C)..." command (40098), as a
// person would. The chooser's picture is compared with the reviewed reference
// (the chooser opens on the view's background
// colour, magenta by default, with the 16 custom colours white); a click on
// the first custom colour and OK make white the view's background, which the
// inspector stores when the game ends. Run by ctest under Xvfb only;
// skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/tool_game.h"
#include "testing/golden_image.h"
#include "testing/test_game.h"
#include "testing/vxb_writer.h"
#include "app/tests/x11/x11_shell.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kChooserTitle = "色の設定";

// Places in the chooser's 420 x 400 client area, as its layout puts them:
// the first of the custom colours and the OK button.
constexpr int kFirstCustomX = 20, kFirstCustomY = 37;
constexpr int kOkX = 48, kOkY = 367;

// A debug-mode game that draws its (empty) scene every frame until it is closed.
const char* kGame = R"(.keyc 42
.hll ChipmunkSpriteEngine int UpdateView
.hll ChipmunkSpriteEngine void WaitFrame
.function void main
loop:
    CALLSYS 20
    CALLHLL hll:ChipmunkSpriteEngine.UpdateView
    POP
    CALLHLL hll:ChipmunkSpriteEngine.WaitFrame
    JUMP loop
.main main
)";

using x11test::Output;

using x11test::ProgramWindows;
using x11test::Shell;
using x11test::WindowsNamed;

// A click as a person makes it: the pointer moves there, then the button
// goes down and up a few frames apart.
bool Click(const std::string& window, int x, int y) {
    return Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                 " sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 sleep 0.3");
}

TEST(ColourChooserX11, ShowsTheChooserOnTheViewColourAndReturnsTheChoice) {
    if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under Xvfb from ctest";
    tooltest::ToolGame tool;
    ASSERT_TRUE(tool.Make(kGame, testsupport::BuildDebugInfoHead(42)));
    std::map<std::string, std::string> environment = tool.game.Environment();
    environment["VELTORUN_HEADLESS"] = "0";
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["SDL_AUDIODRIVER"] = "dummy";
    // The game draws nothing: a pass in which no window presented counts as
    // a frame of the game's window.
    environment["VELTORUN_FRAME_IDLE"] = "1";
    // 40013 opens the parts inspector (window 2); 40098 its view's colour chooser.
    environment["VELTORUN_FRAME_EVENTS"] = "1:5 command 40013; 2:wait ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ; 2:5 command 40098";

    testsupport::ProgramResult result;
    std::atomic<bool> done{false};
    std::thread run([&] {
        result = testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {tool.game.GameHost()},
                                             tool.game.GameHost(), environment, 90);
        done = true;
    });

    const std::string chooser = x11test::WaitForWindow(
        [] {
            const std::vector<std::string> found = WindowsNamed(kChooserTitle);
            return found.empty() ? std::string() : found.front();
        },
        done);

    // The chooser's first frames may still be on their way: pictures are
    // taken until one matches the reviewed reference, with the pointer out
    // of the way (a hovered control is drawn lighter).
    Shell("xdotool mousemove 1279 1023");
    const std::string shot = x11test::BuildFile("colour-chooser-shot.png");
    // Bounded by time, not by a count of tries: on a loaded machine one
    // picture can take a second.
    testsupport::GoldenResult compared;
    if (!chooser.empty())
        x11test::WaitUntil(
            [&] {
                int width = 0, height = 0;
                std::vector<std::uint8_t> pixels;
                if (x11test::WindowPicture(chooser, shot, width, height, pixels))
                    compared = testsupport::CompareWithGolden("parts_inspector_colour_chooser", width, height,
                                                              pixels, {8, 0.002});
                return compared.matched;
            },
            30s, 200ms);
    EXPECT_TRUE(compared.matched) << compared.message;

    // The first custom colour (white), then OK: the chooser closes.
    bool closed = false;
    for (int attempt = 0; !chooser.empty() && attempt < 5 && !closed && !done; ++attempt) {
        Click(chooser, kFirstCustomX, kFirstCustomY);
        Click(chooser, kOkX, kOkY);
        closed = x11test::WaitUntil([] { return WindowsNamed(kChooserTitle).empty(); }, 5s);
    }
    EXPECT_TRUE(closed) << "the chooser stayed after OK";

    // The game's window closed as a window manager's close button does, and
    // the question that follows answered with Enter: the game ends normally.
    const std::vector<std::string> windows = ProgramWindows();
    if (!windows.empty()) {
        const std::string main = windows.front();
        Shell(testsupport::BuiltProgram("player-check") + " close " + main + " >/dev/null");
        x11test::WaitUntil([&] {
            if (done)
                return true;
            const std::vector<std::string> now = ProgramWindows();
            if (now.size() <= windows.size())
                return false;
            Shell("xdotool windowfocus --sync " + now.back() + " sleep 0.2 key Return");
            return true;
        });
    }
    run.join();
    EXPECT_FALSE(chooser.empty()) << "no colour chooser: " << result.err;
    EXPECT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // The chosen colour became the view's background, stored at the end.
    const std::string config = tool.game.Environment().at("XDG_CONFIG_HOME");
    tooltest::ExpectStored(config, "Software\\Marovek\\DPParts", {{"CViewWindowBGColor", 0xFFFFFF}});
}

}  // namespace
