#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/menu_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"

// The scripted player's window entries, end to end: a child run of this
// program opens a game window and a tool window on SDL's offscreen driver,
// presents both, and reports on standard error what reached the tool window.
namespace {

namespace pw = platform::window;
using platform::WindowHandle;

int g_iteration = 0;

pw::LResult Reporting(WindowHandle window, std::uint32_t message, pw::WParam first, pw::LParam second) {
    if (message == pw::msg::kCommand)
        std::fprintf(stderr, "[child] command %u at %d\n", static_cast<unsigned>(pw::LowWord(first)),
                     g_iteration);
    if (message == pw::msg::kLButtonDblClk)
        std::fprintf(stderr, "[child] dblclk %d %d at %d\n", pw::PointX(second), pw::PointY(second),
                     g_iteration);
    if (message == pw::msg::kLButtonDown)
        std::fprintf(stderr, "[child] down at %d\n", g_iteration);
    return pw::DefWindowProc(window, message, first, second);
}

// Runs only as the child of the test below.
TEST(FramePlayerChild, PresentTwoWindows) {
    if (!std::getenv("VELTORUN_FRAME_PLAYER_CHILD"))
        GTEST_SKIP() << "run by FramePlayer.WindowEntriesReachTheirWindow";
    ASSERT_TRUE(pw::RegisterWindowClass("PlayerGame", &Reporting));
    ASSERT_TRUE(pw::RegisterWindowClass("PlayerTool", &Reporting, pw::classstyle::kDoubleClicks));
    pw::CreateWindowParams params;
    params.className = "PlayerGame";
    params.title = "Game";
    params.width = 32;
    params.height = 24;
    const WindowHandle game = pw::CreateWindow(params);
    params.className = "PlayerTool";
    params.title = "Tool: running";
    params.width = 40;
    params.height = 20 + pw::kMenuBarHeight;  // a client area of 40 x 20 under the bar
    const WindowHandle tool = pw::CreateWindow(params);
    ASSERT_TRUE(game && tool);
    if (pw::WindowBackend(tool) != pw::Backend::kDesktop)
        GTEST_SKIP() << "no desktop window here";
    // The tool's menu bar: a pop-up with a checked, a separator and a grayed item.
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle run = pw::CreatePopupMenu();
    pw::AppendMenuItem(run, pw::menuflag::kString, 1, "Pause");
    pw::AppendMenuItem(run, pw::menuflag::kSeparator, 0, "");
    pw::AppendMenuItem(run, pw::menuflag::kString, 2, "Step");
    pw::SetMenuItemState(run, 1, pw::menuflag::kChecked);
    pw::SetMenuItemState(run, 2, pw::menuflag::kGrayed);
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, run, "Run");
    pw::SetMenu(tool, bar);
    std::vector<std::uint32_t> picture(32 * 24);
    for (g_iteration = 1; g_iteration <= 40; ++g_iteration) {
        if (g_iteration == 20) {
            pw::SetWindowTitle(tool, "Tool: Paused at 3");
            pw::SetMenuItemState(run, 2, 0);  // the bar shows it without a redraw asked
        }
        picture.assign(picture.size(), 0xFF000000u | static_cast<std::uint32_t>(g_iteration) * 0x010203u);
        for (WindowHandle window : {game, tool})
            pw::CopyToWindowCanvas(window, reinterpret_cast<const std::uint8_t*>(picture.data()), 32 * 4, 32,
                                   24, 0, 0);
        pw::Message m;
        while (pw::PeekMessage(m))
            pw::DispatchMessage(m);
    }
    pw::DestroyWindow(tool);
    pw::DestroyWindow(game);
}

// Runs only as the child of FramePlayer.IdlePassesCountOnlyWhenAsked: a game
// window that never presents, and a loop that only pumps its messages.
TEST(FramePlayerChild, PumpWithoutPresenting) {
    if (!std::getenv("VELTORUN_FRAME_PLAYER_CHILD"))
        GTEST_SKIP() << "run by FramePlayer.IdlePassesCountOnlyWhenAsked";
    ASSERT_TRUE(pw::RegisterWindowClass("PlayerIdleGame", &Reporting));
    pw::CreateWindowParams params;
    params.className = "PlayerIdleGame";
    params.title = "Game";
    params.width = 32;
    params.height = 24;
    const WindowHandle game = pw::CreateWindow(params);
    ASSERT_TRUE(game);
    if (pw::WindowBackend(game) != pw::Backend::kDesktop)
        GTEST_SKIP() << "no desktop window here";
    for (g_iteration = 1; g_iteration <= 10; ++g_iteration) {
        pw::Message m;
        while (pw::PeekMessage(m))
            pw::DispatchMessage(m);
    }
    pw::DestroyWindow(game);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FramePlayer, WindowEntriesReachTheirWindow) {
    char folder[] = "/tmp/frame-player-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string command =
        "VELTORUN_FRAME_PLAYER_CHILD=1 VELTORUN_HEADLESS=1 "
        "VELTORUN_FRAME_EVENTS='2:2 command 40036; 2:3 title; 2:3 menu; 2:wait Paused; 2:1 capture paused; "
        "2:2 dclick 5 6; 1:1 title; 2:3 capture third; 1:0 capture game; 2:1 menu' "
        "VELTORUN_FRAME_CAPTURE='2:3,1:2' VELTORUN_FRAME_CAPTURE_DIR=" +
        dir + " /proc/" + std::to_string(getpid()) +
        "/exe --gtest_filter=FramePlayerChild.PresentTwoWindows > " + dir + "/out.txt 2> " + dir + "/err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir + "/out.txt") << ReadFile(dir + "/err.txt");
    const std::string out = ReadFile(dir + "/out.txt");
    if (out.find("[  SKIPPED ]") != std::string::npos) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no desktop window here";
    }
    const std::string err = ReadFile(dir + "/err.txt");
    std::vector<std::string> lines;
    std::istringstream split(err);
    for (std::string line; std::getline(split, line);)
        if (line.rfind("[child]", 0) == 0 || line.rfind("[frame]", 0) == 0)
            lines.push_back(line);
    // Window 2's second and third swaps come in the first two passes; the
    // title changes in pass 20, and what follows the wait counts from there:
    // window 1's first swap since (pass 21) prints its title, window 2's
    // second (pass 22) double-clicks, its first press a plain one.
    const std::vector<std::string> expected{
        "[child] command 40036 at 2",
        "[frame] title Tool: running",
        "[frame] menu Run",
        "[frame] menu Run > Pause (checked)",
        "[frame] menu Run > Step (grayed)",
        "[frame] title Game",
        "[frame] menu Run",
        "[frame] menu Run > Pause (checked)",
        "[frame] menu Run > Step",
        "[child] down at 22",
        "[child] dblclk 5 6 at 22",
    };
    EXPECT_EQ(lines, expected) << err;
    // Each capture is its own window's client area (the PNG header's size).
    const auto size = [&](const std::string& name) {
        const std::string png = ReadFile(dir + "/" + name);
        if (png.size() < 24)
            return std::string("missing");
        const auto word = [&](std::size_t at) {
            return std::to_string((static_cast<unsigned char>(png[at + 2]) << 8) |
                                  static_cast<unsigned char>(png[at + 3]));
        };
        return word(16) + "x" + word(20);
    };
    EXPECT_EQ(size("frame-2-3.png"), "40x20");
    EXPECT_EQ(size("frame-1-2.png"), "32x24");
    EXPECT_FALSE(std::filesystem::exists(dir + "/frame-3.png"));
    // Capture entries count from the wait as the others do: each picture's
    // red is the pass that drew it. The capture list's 2:3 counts from the
    // start (window 2's third swap, pass 3); the entries' from pass 20, when
    // the title changed: window 2's first swap since (pass 21) and its third
    // (pass 23), and window 1's swap of that very pass (frame 0).
    const struct {
        const char* file;
        int pass;
    } captured[] = {{"frame-2-3.png", 3}, {"paused.png", 21}, {"third.png", 23}, {"game.png", 20}};
    for (const auto& c : captured) {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        std::vector<std::uint8_t> rgba;
        if (png_image_begin_read_from_file(&image, (dir + "/" + c.file).c_str())) {
            image.format = PNG_FORMAT_RGBA;
            rgba.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
        }
        ASSERT_FALSE(rgba.empty()) << c.file;
        EXPECT_EQ(rgba[0], c.pass) << c.file;
    }
    std::filesystem::remove_all(dir);
}

// A window that presents nothing gives the player no swaps to count: its
// entries wait for ever unless idle passes are asked to count as frames.
TEST(FramePlayer, IdlePassesCountOnlyWhenAsked) {
    for (const bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "idle frames on" : "idle frames off");
        char folder[] = "/tmp/frame-player-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string dir = folder;
        const std::string command = std::string("VELTORUN_FRAME_PLAYER_CHILD=1 VELTORUN_HEADLESS=1 ") +
                                    (idle ? "VELTORUN_FRAME_IDLE=1 " : "") +
                                    "VELTORUN_FRAME_EVENTS='1:3 command 40036; 1:5 title' /proc/" +
                                    std::to_string(getpid()) +
                                    "/exe --gtest_filter=FramePlayerChild.PumpWithoutPresenting > " + dir +
                                    "/out.txt 2> " + dir + "/err.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir + "/out.txt") << ReadFile(dir + "/err.txt");
        const std::string out = ReadFile(dir + "/out.txt");
        const std::string err = ReadFile(dir + "/err.txt");
        std::filesystem::remove_all(dir);
        if (out.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << "no desktop window here";
        std::vector<std::string> lines;
        std::istringstream split(err);
        for (std::string line; std::getline(split, line);)
            if (line.rfind("[child]", 0) == 0 || line.rfind("[frame]", 0) == 0)
                lines.push_back(line);
        // One pass a loop while nothing arrives: the command queued after
        // the third is fetched in the fourth.
        const std::vector<std::string> expected =
            idle ? std::vector<std::string>{"[child] command 40036 at 4", "[frame] title Game"}
                 : std::vector<std::string>{};
        EXPECT_EQ(lines, expected) << err;
    }
}

}  // namespace
