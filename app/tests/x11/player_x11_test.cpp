// What a player meets on a real X display (a virtual Xvfb display), not
// headless: a termination signal (SIGTERM, SIGINT, `timeout`) ends the
// sample as a normal end does, without the "quit?" box; without a sound
// device the sample reaches its title silent, with one line on standard error
// and no box; a failed start-up shows its boxes and ends by itself. Run by
// ctest under Xvfb only; skipped elsewhere.
#include <gtest/gtest.h>

#include <signal.h>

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

#include "testing/test_game.h"
#include "app/tests/x11/x11_shell.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::CTestGame;
using testsupport::ProgramResult;

// The test's limit for the end after a signal: the issue asks for a second or
// two; this leaves room for a loaded machine and names what it measured.
constexpr auto kEndLimit = 10s;

using x11test::Output;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Sample() {
    return fs::absolute(testsupport::BuiltProgram("../samples/first")).string();
}

long Milliseconds(std::chrono::steady_clock::duration duration) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

class PlayerX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "runs under Xvfb from ctest";
        ASSERT_TRUE(m_game.Ok());
        ASSERT_TRUE(fs::exists(Sample() + "/first.vxb"));
    }
    void TearDown() override {
        if (m_run.joinable())
            m_run.join();
    }

    // The game's environment on this display; `extra` replaces or adds.
    std::map<std::string, std::string> Environment(const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> environment = m_game.Environment();
        environment["VELTORUN_HEADLESS"] = "0";
        environment["SDL_VIDEODRIVER"] = "x11";
        environment["SDL_AUDIODRIVER"] = "dummy";
        for (const auto& [name, value] : extra)
            environment[name] = value;
        return environment;
    }

    // Runs `program` (veltorun by default) with the arguments in the game
    // folder, in a thread of its own.
    void Launch(std::vector<std::string> arguments, std::map<std::string, std::string> environment,
                int timeoutSeconds = 90, std::string program = "") {
        if (program.empty())
            program = testsupport::BuiltProgram("veltorun");
        m_run = std::thread([this, program, arguments, environment, timeoutSeconds] {
            m_result = testsupport::RunHostProgram(program, arguments, m_game.GameHost(), environment,
                                                   timeoutSeconds);
            m_ended = std::chrono::steady_clock::now();
            m_done = true;
        });
    }

    // The program's visible top-level windows (its window and its boxes), oldest first.
    static std::vector<std::string> Windows() { return x11test::ProgramWindows(); }
    bool WaitForWindows(std::size_t count, std::chrono::seconds limit) {
        return x11test::WaitForProgramWindows(count, m_done, limit).size() == count;
    }
    // Waits for the program's end; false (the run is still going) after `limit`.
    bool WaitForEnd(std::chrono::steady_clock::duration limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!m_done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        return m_done;
    }
    // The process that shows the window (the _NET_WM_PID SDL sets).
    static pid_t ProcessOf(const std::string& window) {
        return static_cast<pid_t>(std::atol(Output("xdotool getwindowpid " + window + " 2>/dev/null").c_str()));
    }
    static void CloseWindow(const std::string& window) {
        EXPECT_EQ(
            std::system(
                (testsupport::BuiltProgram("player-check") + " close " + window + " >/dev/null").c_str()),
            0);
    }
    // Presses Enter in a box; false when the box went first.
    static bool PressEnter(const std::string& window) {
        return std::system(("xdotool windowfocus --sync " + window + " sleep 0.2 key Return 2>/dev/null").c_str()) ==
               0;
    }
    // Answers every box of the program (its windows after the game's own,
    // when it has one) with Enter until it ends; the number answered. A
    // window left open keeps it running.
    int AnswerBoxesUntilTheEnd(std::chrono::seconds limit, bool firstIsTheGame) {
        int answered = 0;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!m_done && std::chrono::steady_clock::now() < until) {
            const std::vector<std::string> windows = Windows();
            if (windows.size() > (firstIsTheGame ? 1u : 0u)) {
                if (PressEnter(windows.back()))
                    ++answered;
                std::this_thread::sleep_for(500ms);
            } else {
                std::this_thread::sleep_for(100ms);
            }
        }
        return answered;
    }
    std::string SaveData(const std::string& name) const {
        return m_game.Root().Host("home/Documents/Marovek/VeltoRun First Sample/SaveData/" + name);
    }
    void ExpectSettingsWritten() const {
        EXPECT_TRUE(fs::exists(SaveData("WindowSetting.sav"))) << m_result.err;
        EXPECT_TRUE(fs::exists(SaveData("Volume.sav"))) << m_result.err;
    }
    // Sends the signal to the game and waits for its end: exit status 0 within kEndLimit.
    void SignalAndExpectANormalEnd(const std::string& window, int signal) {
        const pid_t game = ProcessOf(window);
        ASSERT_GT(game, 0) << "no process for window " << window;
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(game, signal), 0);
        ASSERT_TRUE(WaitForEnd(kEndLimit)) << "the game still ran " << Milliseconds(kEndLimit) << " ms after signal "
                                           << signal << "; its windows: " << Windows().size();
        m_run.join();
        EXPECT_FALSE(m_result.timedOut) << m_result.err;
        EXPECT_EQ(m_result.exitCode, 0) << "after signal " << signal << ": " << m_result.err;
        std::printf("the game ended %ld ms after signal %d\n", Milliseconds(m_ended - sent), signal);
        ExpectSettingsWritten();
        // No box was shown nor printed on the way.
        EXPECT_EQ(m_result.err.find("[box]"), std::string::npos) << m_result.err;
    }

    CTestGame m_game;
    std::thread m_run;
    ProgramResult m_result;
    std::atomic<bool> m_done{false};
    std::chrono::steady_clock::time_point m_ended;
};

// ---- A termination signal ends the sample as a normal end does.

class EndSignalX11 : public PlayerX11Test, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalX11, EndsTheRunningSampleWithItsSettingsWrittenAndNoQuestion) {
    Launch({Sample()}, Environment());
    ASSERT_TRUE(WaitForWindows(1, 60s)) << "no game window: " << m_result.err;
    std::this_thread::sleep_for(1500ms);  // the title drawn, music playing
    ASSERT_EQ(Windows().size(), 1u);
    SignalAndExpectANormalEnd(Windows().front(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalX11, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? std::string("Sigterm")
                                    : info.param == SIGINT ? std::string("Sigint")
                                                           : std::string("Sighup");
                         });

// The player had asked to close and the "quit?" box is open: the signal
// closes the box and ends the game all the same.
TEST_F(PlayerX11Test, EndSignalWhileTheQuitBoxIsOpenEndsTheGame) {
    Launch({Sample()}, Environment());
    ASSERT_TRUE(WaitForWindows(1, 60s)) << "no game window: " << m_result.err;
    const std::string main = Windows().front();
    CloseWindow(main);
    ASSERT_TRUE(WaitForWindows(2, 15s)) << "no question after closing the window";
    SignalAndExpectANormalEnd(main, SIGTERM);
}

// `timeout` sends SIGTERM when its time is up: the game ends by it, with its
// own status (0) kept by --preserve-status. `-k` would kill it 30 s later: a
// status of 137 then says the signal was not heard.
TEST_F(PlayerX11Test, EndSignalFromTimeoutEndsTheGame) {
    const auto started = std::chrono::steady_clock::now();
    Launch({"-k", "30", "--preserve-status", "8", testsupport::BuiltProgram("veltorun"), Sample()}, Environment(),
           90, "/usr/bin/timeout");
    ASSERT_TRUE(WaitForWindows(1, 60s)) << "no game window: " << m_result.err;
    ASSERT_TRUE(WaitForEnd(8s + kEndLimit)) << "timeout 8 veltorun was still running after "
                                            << Milliseconds(std::chrono::steady_clock::now() - started) << " ms";
    m_run.join();
    EXPECT_EQ(m_result.exitCode, 0) << m_result.err;
    ExpectSettingsWritten();
}

// ---- No sound device: silent, one line, no box.

// With SDL_AUDIODRIVER unset on a machine without a sound card the sample
// reaches its title with no box; its only output is one line on standard
// error saying it runs silent.
TEST_F(PlayerX11Test, NoSoundDeviceRunsSilentWithOneLineAndNoBox) {
    std::error_code error;
    if (fs::exists("/dev/snd", error) && !fs::is_empty("/dev/snd", error))
        GTEST_SKIP() << "this machine has a sound device (/dev/snd)";
    // The test's own environment carries the tests' dummy driver: the game
    // gets none (the test's process ends with the test).
    ::unsetenv("SDL_AUDIODRIVER");
    std::map<std::string, std::string> environment = Environment();
    environment.erase("SDL_AUDIODRIVER");
    Launch({Sample()}, environment);
    ASSERT_TRUE(WaitForWindows(1, 60s)) << "no game window: " << m_result.err;
    const std::string window = Windows().front();

    // The title as the end-to-end tests' reference shows it (its looping
    // animation left out): the client area is the window's bottom 1280 x 720.
    const std::string shot = m_game.Root().Host("title-ACTUAL.png");
    const std::string reference =
        std::string(std::getenv("VELTORUN_SOURCE_DIR") ? std::getenv("VELTORUN_SOURCE_DIR") : ".") +
        "/app/tests/reference/sample_first/title.png";
    std::string measured;
    bool title = false;
    for (int attempt = 0; attempt < 100 && !title && !m_done; ++attempt) {
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(Windows().size(), 1u) << "a box showed";
        std::map<std::string, long> geometry;
        std::istringstream lines(Output("xdotool getwindowgeometry --shell " + window));
        for (std::string line; std::getline(lines, line);) {
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                geometry[line.substr(0, equals)] = std::atol(line.substr(equals + 1).c_str());
        }
        const long left = geometry["X"];
        const long top = geometry["Y"] + geometry["HEIGHT"] - 720;
        if (std::system(("import -silent -window root -crop 1280x720+" + std::to_string(left) + "+" +
                         std::to_string(top) + " +repage png:" + shot + " 2>/dev/null")
                            .c_str()) != 0)
            continue;
        measured = Output(testsupport::BuiltProgram("player-check") + " picture " + reference + " " + shot +
                          " 16 24 1080 40 160 160; echo status $?");
        title = measured.find("status 0") != std::string::npos;
    }
    EXPECT_TRUE(title) << "the title never showed: " << measured;
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Windows().size(), 1u) << "a box showed";
    SignalAndExpectANormalEnd(window, SIGTERM);

    EXPECT_EQ(m_result.out, "");
    const std::vector<std::string> lines = Lines(m_result.err);
    ASSERT_EQ(lines.size(), 1u) << m_result.err;
    EXPECT_EQ(lines[0].rfind("[debug] no sound device (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("the game runs silent"), std::string::npos) << lines[0];
}

// ---- A failed start-up shows its boxes and ends by itself.

// The game's compiled script is missing: its boxes show over its window;
// once they are answered the window goes and the program ends with status
// 1, asking nothing more (no "quit?" for an empty window).
TEST_F(PlayerX11Test, FailedStartupShowsItsBoxesThenEndsWithNoWindowLeft) {
    m_game.WriteSettings();
    Launch({}, Environment());
    ASSERT_TRUE(WaitForWindows(2, 60s)) << "no box over the game's window: " << m_result.err;
    const int answered = AnswerBoxesUntilTheEnd(60s, true);
    std::printf("%d boxes answered\n", answered);
    ASSERT_TRUE(WaitForEnd(kEndLimit)) << "the program did not end after " << answered
                                       << " boxes; its windows: " << Windows().size();
    m_run.join();
    EXPECT_FALSE(m_result.timedOut);
    EXPECT_EQ(m_result.exitCode, 1) << m_result.err;
    EXPECT_GE(answered, 1);
    EXPECT_EQ(m_result.err.find("[box]"), std::string::npos) << m_result.err;
    // Its settings were written as at a normal end.
    EXPECT_TRUE(fs::exists(m_game.SaveDataHost("WindowSetting.sav"))) << m_result.err;
}

// A folder that does not exist: one box names it, and the program ends with
// status 1 once the box is answered (the text is checked headless in the
// program's tests).
TEST_F(PlayerX11Test, FailedStartupForAMissingFolderShowsOneBoxThenEnds) {
    Launch({m_game.Root().Host("no-such-game")}, Environment());
    ASSERT_TRUE(WaitForWindows(1, 60s)) << "no box: " << m_result.err;
    const int answered = AnswerBoxesUntilTheEnd(60s, false);
    ASSERT_TRUE(WaitForEnd(kEndLimit)) << "the program did not end after its box";
    m_run.join();
    EXPECT_EQ(m_result.exitCode, 1) << m_result.err;
    EXPECT_EQ(answered, 1);
}

}  // namespace
