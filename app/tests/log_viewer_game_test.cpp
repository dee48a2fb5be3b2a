// The "CrayfishLogViewer" and "FileDialog" libraries end to end: the real
// program, headless, runs a game made here (log_viewer_game.vxa); the log
// window lives hidden, and its position file is read back after the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;

// Sets up a temporary game, runs the built program on it once and judges the run from two results.
// The first is the ordered list of message boxes, which carries what the script reported while it
// ran. The second is the window position file, compared byte for byte, which can only be read once
// the process has ended. Setup steps use ASSERT, so a broken fixture stops the test before the
// program starts.
TEST(LogViewerGame, OpensClosesAndKeepsItsPositionAndAsksForFiles) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings("");
    // Without the variable the script is looked up from the current directory, so the test must
    // then start in the source root.
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/log_viewer_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    fs::create_directories(fs::path(game.GameHost()) / "SaveData");

    auto environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {"opened 1",
                                               "added 1",
                                               "open 1",
                                               "closed 1",
                                               "open 0",
                                               "reopened 1",
                                               "SaveData\\a.txt",
                                               "save 1",
                                               "SaveData",
                                               "open dialog 0",
                                               "main関数の処理が終わりました"};
    // Whole lists are compared, so a missing, extra or reordered box fails too.
    EXPECT_EQ(result.Boxes(), expected) << result.err;

    // The run's end closed the window at the default place and size.
    std::ifstream file(fs::path(game.GameHost()) / "SaveData" / "LogViewerWindowPos.sav", std::ios::binary);
    // A missing file gives an empty string here and so fails the comparison below.
    const std::string bytes(std::istreambuf_iterator<char>(file), {});
    // The last eight bytes are two little-endian 32-bit values: 0x80 + 2 * 256 = 640 and 0xE0 + 1
    // * 256 = 480. The casts are needed because 0x80 and 0xE0 do not fit a signed char, and braces
    // reject narrowing.
    const char want[24] = {'C',
                           'F',
                           'L',
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           static_cast<char>(0x80),
                           2,
                           0,
                           0,
                           static_cast<char>(0xE0),
                           1,
                           0,
                           0};
    // The explicit length keeps the zero bytes; without it the string would end after "CFL".
    EXPECT_EQ(bytes, std::string(want, 24));
}

}  // namespace
