// The "PartsEngine" Flat operations end to end: the real program, headless,
// runs a game made here (script assembled from flat_game.vxa, "dance" in the
// game's Flat archive) that plays the animation in a part and reports, each
// frame, the frame the operations give until the animation reaches its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/qpk_writer.h"
#include "testing/recorded_output.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CFlatWriter;
using testsupport::FlatBytes;

// "dance": 25 frames a second, one opaque 20 x 10 image on frames 0 to 24.
FlatBytes Dance() {
    CFlatWriter w(6);
    testsupport::FlatHeader header;
    header.version = 6;
    header.frameRate = 25;
    header.partWidth = 20;
    header.partHeight = 10;
    w.AddHeader(header);
    FlatBytes pixels(20 * 10 * 4, 255);
    w.AddLibrary({w.Image("a", testsupport::WritePNG(20, 10, 6, 8, pixels))});
    w.AddTimeLine(testsupport::FlatTimeLine({testsupport::FlatGraphicLayer("a", 0, 25)}));
    return w.Build();
}

TEST(FlatGame, PlaysTheAnimationFrameByFrameToItsEnd) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/flat_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    testsupport::CQPKWriter archive;
    archive.Add("dance", Dance());
    ASSERT_TRUE(archive.Save(game.GameHost("gameFlat.qpk")));

    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // One step a frame from frame 0: 40 ms is one frame at 25 a second.
    std::vector<std::string> expected = {"load 1", "end frame 24"};
    for (int frame = 0; frame <= 24; ++frame)
        expected.push_back("frame " + std::to_string(frame));
    expected.push_back("exists 1 0");
    EXPECT_EQ(result.Boxes(), expected) << result.err;
}

}  // namespace
