// The "SystemService", "IbisInputEngine" and "InputString" libraries end to
// end: the real program, headless, runs window_input_game.vxa, whose
// boxes tell what the libraries answered, while the scripted player moves
// the mouse, presses keys, types and turns the wheel through the real input
// path. A second run finds the manual the test wrote in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;

// The game's screen, as its start-up settings give it.
constexpr int kInputScreenWidth = 320;
constexpr int kInputScreenHeight = 240;

testsupport::ProgramResult RunInputGame(testsupport::CTestGame& game) {
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["VELTORUN_FRAME_EVENTS"] =
        "5 focus; 6 move 100 50; 7 key 65 down; 8 key 121 down; 9 text a\xE3\x81\x82; 10 wheel -2";
    return testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {game.GameHost()},
                                       game.GameHost(), environment, 60);
}

std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    long long n = 0;
    while (in >> n)
        numbers.push_back(static_cast<int>(n));
    return numbers;
}

// The box that starts with the label, without it; fails when there is none.
std::string Box(const std::vector<std::string>& boxes, const std::string& label, int nth = 0) {
    for (const std::string& box : boxes)
        if (box.rfind(label + " ", 0) == 0 && nth-- == 0)
            return box.substr(label.size() + 1);
    ADD_FAILURE() << "no box " << label;
    return "";
}

TEST(WindowInputGame, AnswersTheScriptAndReadsThePlayersInput) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings("VolumeValancer[0] = \"Master\", 80\nVolumeValancer[1] = \"Music\", 100\n" +
                       std::string("ViewWidth = ") + std::to_string(kInputScreenWidth) +
                       "\nViewHeight = " + std::to_string(kInputScreenHeight) + "\n");
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/window_input_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Level = 1\n"));

    const std::time_t before = std::time(nullptr);
    const testsupport::ProgramResult result = RunInputGame(game);
    const std::time_t after = std::time(nullptr);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> boxes = result.Boxes();

    EXPECT_EQ(Box(boxes, "version"), "100");
    EXPECT_EQ(Box(boxes, "name"), game.GameName());
    EXPECT_EQ(Numbers(Box(boxes, "view")), (std::vector<int>{kInputScreenWidth, kInputScreenHeight}));
    EXPECT_EQ(Numbers(Box(boxes, "screen")), (std::vector<int>{kInputScreenWidth, kInputScreenHeight}));
    EXPECT_EQ(Box(boxes, "volumes"), "2");
    EXPECT_EQ(Box(boxes, "volume"), "30");
    EXPECT_EQ(Box(boxes, "window", 0), "1");
    EXPECT_EQ(Box(boxes, "window", 1), "0");
    const std::string folder = Box(boxes, "folder");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_EQ(Box(boxes, "fixed"), "VeltoRun");

    // Date and time between the clock read before and after the run.
    const std::vector<int> date = Numbers(Box(boxes, "date"));
    const std::vector<int> time = Numbers(Box(boxes, "time"));
    ASSERT_EQ(date.size(), 4u);
    ASSERT_EQ(time.size(), 3u);
    std::tm read{};
    read.tm_year = date[0] - 1900;
    read.tm_mon = date[1] - 1;
    read.tm_mday = date[2];
    read.tm_hour = time[0];
    read.tm_min = time[1];
    read.tm_sec = time[2];
    read.tm_isdst = -1;
    const std::time_t asRead = std::mktime(&read);
    EXPECT_GE(asRead, before);
    EXPECT_LE(asRead, after);
    EXPECT_EQ(read.tm_wday, date[3]);

    EXPECT_EQ(Box(boxes, "manual"), "0");
    EXPECT_EQ(result.err.find("[debug] ブラウザで開きます"), std::string::npos);

    // Capture at divisor 2: half the screen each way, row by row.
    EXPECT_EQ(Numbers(Box(boxes, "capture")), (std::vector<int>{1, 19200}));
    const auto rgb = [](int value) { return static_cast<unsigned>(value) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(Numbers(Box(boxes, "pixel", 0)).at(0)), 0x283C5Au);  // the blue fill
    EXPECT_EQ(rgb(Numbers(Box(boxes, "pixel", 1)).at(0)), 0xC83232u);  // the red block
    EXPECT_EQ(rgb(Numbers(Box(boxes, "pixel", 2)).at(0)), 0u);         // off the construction

    // The player's input as the libraries read it.
    EXPECT_EQ(Box(boxes, "cursor"), "100 50");
    EXPECT_EQ(Box(boxes, "keys"), "1 0");
    EXPECT_EQ(Box(boxes, "typed"), "a\xE3\x81\x82");
    EXPECT_EQ(Box(boxes, "wheel"), "0 2");
    EXPECT_EQ(Box(boxes, "joysticks"), "0");

    // With the manual in place, the second run finds and opens it.
    fs::create_directories(game.GameHost("Manual"));
    std::ofstream(game.GameHost("Manual/index.html")) << "<html></html>\n";
    const testsupport::ProgramResult second = RunInputGame(game);
    ASSERT_FALSE(second.timedOut) << second.err;
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Box(second.Boxes(), "manual"), "1");
    EXPECT_NE(second.err.find("[debug] ブラウザで開きます: " + game.GameHost("Manual/index.html")),
              std::string::npos)
        << second.err;
}

}  // namespace
