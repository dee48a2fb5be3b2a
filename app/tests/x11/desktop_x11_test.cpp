// The program on a real X display (a virtual Xvfb display): the box that
// asks before the game ends, answered from the keyboard, and the end of the
// game when the display goes away. Run by ctest under Xvfb only; skipped
// elsewhere.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/golden_image.h"
#include "testing/test_game.h"
#include "app/tests/x11/x11_shell.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::CTestGame;
using testsupport::ProgramResult;

// Waits for its player, drawing its (empty) scene every frame: the window
// stays until it is closed.
const char* kWaits = R"(
.hll ChipmunkSpriteEngine int UpdateView
.function void main
loop:
    CALLHLL hll:ChipmunkSpriteEngine.UpdateView
    POP
    CALLSYS 20
    JUMP loop
.main main
)";

// Ends at once through system.Exit, writing the settings files.
const char* kExits = R"(
.function void main
    PUSH 0
    CALLSYS 0
loop:
    CALLSYS 20
    JUMP loop
.main main
)";

using x11test::Output;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class DesktopX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "runs under Xvfb from ctest";
        ASSERT_TRUE(m_game.Ok());
        m_game.WriteSettings();
        ASSERT_TRUE(m_game.WriteScript(kWaits));
    }
    void TearDown() override {
        if (m_run.joinable())
            m_run.join();
    }

    // Starts the game (with the arguments) on the display, in a thread of its own.
    void Launch(int timeoutSeconds, std::vector<std::string> arguments = {}) {
        std::map<std::string, std::string> environment = m_game.Environment();
        environment["VELTORUN_HEADLESS"] = "0";
        environment["SDL_VIDEODRIVER"] = "x11";
        environment["SDL_AUDIODRIVER"] = "dummy";
        m_run = std::thread([this, environment, timeoutSeconds, arguments] {
            m_result = testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), arguments,
                                                   m_game.GameHost(), environment, timeoutSeconds);
            m_ended = std::chrono::steady_clock::now();
            m_done = true;
        });
    }

    // The program's visible top-level windows (its window and its boxes), oldest first.
    std::vector<std::string> Windows() const { return x11test::ProgramWindows(); }
    bool WaitForWindows(std::size_t count, std::chrono::seconds limit) {
        return x11test::WaitForProgramWindows(count, m_done, limit).size() == count;
    }
    // Asks a window to close as a window manager's close button does.
    static void Close(const std::string& window) {
        EXPECT_EQ(
            std::system(
                (testsupport::BuiltProgram("player-check") + " close " + window + " >/dev/null").c_str()),
            0);
    }
    static void Key(const std::string& window, const std::string& key) {
        EXPECT_EQ(std::system(("xdotool windowfocus --sync " + window + " sleep 0.2 key " + key).c_str()), 0);
    }

    CTestGame m_game;
    std::thread m_run;
    ProgramResult m_result;
    std::atomic<bool> m_done{false};
    std::chrono::steady_clock::time_point m_ended;
};

// Closing the window asks first in a box of our own: Escape keeps the game
// going, Enter ends it with its settings saved. The box's picture shows the
// question in legible Japanese.
TEST_F(DesktopX11Test, MessageBoxAsksBeforeTheGameEndsAndTakesItsAnswersFromTheKeyboard) {
    // The sample: a game that draws, so that its drawing after the box and its
    // teardown find their own GL context.
    const std::string sample = fs::absolute(testsupport::BuiltProgram("../samples/first")).string();
    ASSERT_TRUE(fs::exists(sample + "/first.vxb"));
    Launch(60, {sample});
    ASSERT_TRUE(WaitForWindows(1, 30s)) << "no game window";
    const std::string main = Windows().front();

    Close(main);
    ASSERT_TRUE(WaitForWindows(2, 30s)) << "no question after closing the window";
    std::string box = Windows().back();
    // The box's first frames may still be on their way: take pictures until
    // one matches the reviewed reference.
    const std::string shot = x11test::BuildFile("message-box-shot.png");
    // Bounded by time, not by a count of tries: on a loaded machine one
    // picture can take a second.
    testsupport::GoldenResult compared;
    bool taken = true;
    x11test::WaitUntil(
        [&] {
            int width = 0, height = 0;
            std::vector<std::uint8_t> pixels;
            taken = x11test::WindowPicture(box, shot, width, height, pixels);
            if (taken)
                compared = testsupport::CompareWithGolden("message_box_quit_question", width, height, pixels,
                                                          {8, 0.002});
            return !taken || compared.matched;
        },
        30s, 200ms);
    ASSERT_TRUE(taken) << "no picture of the box";
    EXPECT_TRUE(compared.matched) << compared.message;

    Key(box, "Escape");
    EXPECT_TRUE(WaitForWindows(1, 30s)) << "the box stayed after Escape";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(m_done) << "the game ended on Escape: " << m_result.err;

    Close(main);
    ASSERT_TRUE(WaitForWindows(2, 30s)) << "no question after closing the window again";
    box = Windows().back();
    Key(box, "Return");
    m_run.join();
    EXPECT_FALSE(m_result.timedOut) << m_result.err;
    EXPECT_EQ(m_result.exitCode, 0) << m_result.err;
    const std::string saveData = m_game.Root().Host("home/Documents/Marovek/VeltoRun First Sample/SaveData/");
    EXPECT_TRUE(fs::exists(saveData + "WindowSetting.sav")) << m_result.err;
    EXPECT_TRUE(fs::exists(saveData + "Volume.sav")) << m_result.err;
    // Shown on the desktop, the box is not printed for a headless run.
    EXPECT_EQ(m_result.err.find("[box]"), std::string::npos) << m_result.err;
}

// The display server dies while the game runs: the game ends within 5 s with
// a non-zero status and no abort, and the settings files it had stay as
// they were.
TEST_F(DesktopX11Test, DisplayLossEndsTheGameQuietlyWithItsFilesIntact) {
    // Settings from an earlier, normal end.
    ASSERT_TRUE(m_game.WriteScript(kExits));
    const ProgramResult first =
        testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {}, m_game.GameHost(), [&] {
            auto environment = m_game.Environment();
            environment["VELTORUN_HEADLESS"] = "1";
            environment["SDL_VIDEODRIVER"] = "offscreen";
            environment["SDL_AUDIODRIVER"] = "dummy";
            return environment;
        }());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(m_game.SaveDataHost()))
        before[entry.path().filename().string()] = ReadFile(entry.path().string());
    ASSERT_TRUE(before.count("WindowSetting.sav") && before.count("Volume.sav"));
    ASSERT_TRUE(m_game.WriteScript(kWaits));

    // The X server's process, as scripts/with-xvfb.sh names it.
    const char* serverPid = std::getenv("VELTORUN_XVFB_PID");
    ASSERT_NE(serverPid, nullptr) << "run under scripts/with-xvfb.sh";
    const pid_t server = static_cast<pid_t>(std::atol(serverPid));
    ASSERT_GT(server, 0);

    Launch(30);
    ASSERT_TRUE(WaitForWindows(1, 30s)) << "no game window";
    std::this_thread::sleep_for(500ms);  // drawing and pumping events
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(server, SIGKILL), 0);
    m_run.join();
    EXPECT_FALSE(m_result.timedOut);
    EXPECT_LE(m_ended - killed, 5s);
    EXPECT_NE(m_result.exitCode, 0) << m_result.err;
    EXPECT_NE(m_result.exitCode, -1) << "ended by a signal: " << m_result.err;
    for (const char* abort : {"malloc", "free(", "corrupted", "abort", "Abort", "core dumped"})
        EXPECT_EQ(m_result.err.find(abort), std::string::npos) << m_result.err;
    // Every settings file is as it was: the window's is read and deleted at
    // start-up and written again only at a normal end, so it may be gone, but
    // nothing is half-written and no temporary file is left.
    for (const auto& [name, bytes] : before) {
        if (name == "WindowSetting.sav" && !fs::exists(m_game.SaveDataHost(name)))
            continue;
        EXPECT_EQ(ReadFile(m_game.SaveDataHost(name)), bytes) << name;
    }
    for (const auto& entry : fs::directory_iterator(m_game.SaveDataHost()))
        EXPECT_TRUE(before.count(entry.path().filename().string())) << "left behind: " << entry.path();
}

}  // namespace
