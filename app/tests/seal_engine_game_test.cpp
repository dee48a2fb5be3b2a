// The 3D engine end to end: the real program, headless, runs a game made
// here (seal_engine_game.vxa) whose parts get 3D layers, whose scenes the
// model-update service advances each frame, and whose released plug-in
// number is taken by the next layer.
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

TEST(SealEngineGame, LayersMakeNumberedPluginsThatUpdateAndAreReused) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/seal_engine_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));

    auto environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("プラグインの作成に失敗しました"), std::string::npos) << result.err;
    const std::vector<std::string> expected = {
        "made 1",         "made 1",     "plugin 0", "plugin 1", "SealEngine 2 2",
        "SealEngine 3 1", "released 1", "made 1",   "plugin 0", "main関数の処理が終わりました"};
    EXPECT_EQ(result.Boxes(), expected) << result.err;
}

}  // namespace
