// Six system libraries end to end: the real program, headless, runs a game
// made here (script assembled from system_libraries_game.vxa) that binds
// "AnteaterADVEngine", "Math", "Clipboard", "MarmotModelEngine", "OutputLog"
// and "InstallInfo" and boxes their answers; the log tab it marked is saved
// into the save root's LOG folder when the program ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/component_registration.h"
#include "foundation/maths/m_rand.h"
#include "main_system/component_table.h"
#include "platform/system/registry_store.h"
#include "system_libraries/marmot/marmot_model_engine.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;

std::string ReadHost(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(SystemLibrariesGame, BindsAllSixLibrariesAndSavesTheMarkedLogTab) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/system_libraries_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));

    // The player's product table and the one key that exists, in the game's
    // own configuration folder.
    ASSERT_TRUE(game.Root().Write("config/veltorun/InstallInfo.txt",
                                  "# sister products\nSister\tSoftware\\Maker\\Old\n"
                                  "Sister\tSoftware\\Maker\\Sister\nStranger\tSoftware\\Nobody\n"));
    {
        testsupport::CScopedEnvironment environment(game.Environment());
        ASSERT_TRUE(platform::system::CreateRegistryKey(platform::system::kRegistryLocalMachine,
                                                        "Software\\Maker\\Sister"));
    }

    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The generator seeded by the script.
    math::CMRand generator;
    generator.SetSeed(12345);
    const std::string first = std::to_string(generator.NextUInt() & 0x7FFFFFFFu);
    const std::string second = std::to_string(generator.NextUInt() & 0x7FFFFFFFu);
    const std::vector<std::string> expected = {
        "fresh image 1 11 -99",
        "log count 2 saved 1 19 -126",  // the first byte of "あ", 0x82
        "loaded 1 count 3 line あb value 42",
        "scene added 1 saved 1 loaded 1 count 1 read 1 number 7 messages 1 list 88",
        "math cos90 -0.000000044 asin 1.5707964 sqrt 1.50 abs -2147483648 ceil 2 -2147483648 min -3 max 2.5",
        "swap 21 rand " + first + " " + second,
        "bezier 1 50 25",
        "clipboard あいう",
        "update models 1",
        "tab 1 save on close 1 outside 0",
        "installed 1 0",
        "main関数の処理が終わりました"};
    EXPECT_EQ(result.Boxes(), expected) << result.err;

    // The tab's lines with CR LF, in "<save root>LOG\".
    const std::string saveRoot = game.Root().Host("home/Documents/Marovek/" + game.GameName());
    EXPECT_EQ(ReadHost(saveRoot + "/LOG/mylog.txt"), "first line\r\nsecond line\r\n\r\n");
    EXPECT_FALSE(fs::exists(saveRoot + "/outside.txt"));
}

// The supplier's model-update row answers the engine of the current creation.
TEST(SystemLibrariesGame, TheSupplierHandsOutTheModelUpdateService) {
    kolm0::CComponentTable table;
    app::RegisterComponents(table);
    EXPECT_EQ(table.GetSupplierSource(kolm0::SupplierSource::MarmotModelEngine), nullptr);
    ASSERT_TRUE(marmot::Create());
    EXPECT_EQ(table.GetSupplierSource(kolm0::SupplierSource::MarmotModelEngine),
              static_cast<IMarmotModelEngine*>(marmot::GetEngine()));
    marmot::Destroy();
    EXPECT_EQ(table.GetSupplierSource(kolm0::SupplierSource::MarmotModelEngine), nullptr);
}

}  // namespace
