// The libraries that keep the game's data, end to end: two headless runs of
// the real program on one game folder (script assembled from
// kept_data_game.vxa, nine messages, a main EX with the save-file prefix,
// a debug file for development mode and "Data\Activity").
// The first run writes CommonSystemData, a pass register, read marks and a
// value file, takes an activity through a script array and the whole-state
// image, and writes and reads an activity file; the test reads the files
// between the runs; the second run reads them all back; a third run finds
// the values file damaged and keeps it as ".bak".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "testing/test_game.h"
#include "testing/vxb_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::int32_t IntAt(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

std::vector<std::string> DropMissingTool(std::vector<std::string> boxes) {
    if (!boxes.empty() && boxes[0].ends_with("】のCreatePlugin関数が失敗しました"))
        boxes.erase(boxes.begin());
    return boxes;
}

testsupport::ProgramResult RunKeptDataGame(const testsupport::CTestGame& game) {
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    return testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {game.GameHost()},
                                       game.GameHost(), environment, 60);
}

TEST(KeptDataGame, TwoRunsKeepValuesRegistersMarksFilesAndActivities) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/kept_data_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Ｅ＿セーブファイル名＿接頭語 = \"pre_\"\n"));
    // Development mode: the debug file of the script's key, and the activity folder.
    const Bytes debugInfo = testsupport::BuildDebugInfoHead(42);
    ASSERT_TRUE(game.Root().Write("game/game.DebugA", debugInfo));
    fs::create_directories(game.GameHost("Data/Activity"));

    const testsupport::ProgramResult first = RunKeptDataGame(game);
    ASSERT_FALSE(first.timedOut) << first.err;
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> expected1 = {
        "load 1",     "set count 1",   "set rate 1",      "set player 1",     "set seen 1",
        "add 3 1",    "add -1 1",      "add north 1",     "open write 1",     "close 1",
        "created 1",  "saved 1",       "released 1",      "id 110",           "id 100",
        "loaded 1",   "name child",    "value 110",       "name parent",      "value 100",
        "",           "state saved 1", "after delete -1", "state loaded 1",   "after load 100",
        "activity 1", "file saved 1",  "file loaded 1",   "missing loaded 0", "end"};
    // Development mode starts by naming the first developer tool it lacks.
    std::vector<std::string> boxes = DropMissingTool(first.Boxes());
    ASSERT_EQ(boxes.size(), expected1.size()) << first.err;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (expected1[i].empty())  // the parent's new number: any but its old one
            EXPECT_TRUE(boxes[i].rfind("new number ", 0) == 0 && boxes[i] != "new number 10") << boxes[i];
        else
            EXPECT_EQ(boxes[i], expected1[i]) << i;
    }

    EXPECT_NE(first.err.find("[debug] アクティビティファイルが存在しません【Missing】"), std::string::npos)
        << first.err;
    EXPECT_TRUE(fs::exists(game.GameHost("Data/Activity/Menu.pact")));

    // The files between the runs.
    const Bytes csd = ReadBytes(game.GameHost("system.csd"));
    ASSERT_GE(csd.size(), 16u);
    EXPECT_EQ(Bytes(csd.begin(), csd.begin() + 8), (Bytes{'C', 'S', 'D', 0, 0, 0, 0, 0}));
    EXPECT_GT(IntAt(csd, 8), 4);
    EXPECT_EQ(static_cast<std::size_t>(IntAt(csd, 12)), csd.size() - 16);
    const Bytes psr = ReadBytes(game.SaveDataHost("route.psr"));
    ASSERT_GE(psr.size(), 16u);
    EXPECT_EQ(Bytes(psr.begin(), psr.begin() + 8), (Bytes{'P', 'S', 'R', 0, 0, 0, 0, 0}));
    EXPECT_EQ(IntAt(psr, 8), 4 + 8 + 4 + 6);  // two numbers, one text "north"
    EXPECT_EQ(static_cast<std::size_t>(IntAt(psr, 12)), psr.size() - 16);
    EXPECT_EQ(ReadBytes(game.SaveDataHost("pre_MsgSkip.msk")),
              (Bytes{'M', 'S', 'K', 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 0x01, 0x80}));
    EXPECT_EQ(ReadBytes(game.GameHost("values.vsf")),
              (Bytes{'V',  'S',  'F',  0,    0,    0,    0,    0,    0x00, 0x01, 0x01, 0xFE, 0xFF,
                     0xFF, 0xFF, 0x02, 0x00, 0x00, 0xC0, 0x3F, 0x03, 'a',  'b',  'c',  0x00}));

    const testsupport::ProgramResult second = RunKeptDataGame(game);
    ASSERT_FALSE(second.timedOut) << second.err;
    EXPECT_EQ(second.exitCode, 0) << second.err;
    const std::vector<std::string> expected2 = {
        "load 1",       "count 7",    "rate found 1", "rate 0.50",   "player found 1", "player hero",
        "seen found 1", "seen 1",     "has -1 1",     "has 3 1",     "has 4 0",        "has north 1",
        "read 6 0",     "read 7 1",   "read 8 1",     "open read 1", "bool 1",         "int -2",
        "float 1.50",   "string abc", "more 0",       "end"};
    EXPECT_EQ(DropMissingTool(second.Boxes()), expected2) << second.err;

    // A damaged CommonSystemData file does not load; the end of the run
    // writes the store anew and keeps the player's file as ".bak".
    Bytes damaged = ReadBytes(game.GameHost("system.csd"));
    damaged[4] = 2;
    {
        std::ofstream out(game.GameHost("system.csd"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(damaged.data()),
                  static_cast<std::streamsize>(damaged.size()));
    }
    const testsupport::ProgramResult third = RunKeptDataGame(game);
    ASSERT_FALSE(third.timedOut) << third.err;
    EXPECT_EQ(third.exitCode, 0) << third.err;
    ASSERT_FALSE(third.Boxes().empty());
    EXPECT_EQ(DropMissingTool(third.Boxes())[0], "load 0");
    EXPECT_EQ(ReadBytes(game.GameHost("system.csd.bak")), damaged);
    const Bytes rewritten = ReadBytes(game.GameHost("system.csd"));
    ASSERT_GE(rewritten.size(), 8u);
    EXPECT_EQ(Bytes(rewritten.begin(), rewritten.begin() + 8), (Bytes{'C', 'S', 'D', 0, 0, 0, 0, 0}));
}

}  // namespace
