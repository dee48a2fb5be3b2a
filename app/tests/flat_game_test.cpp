// The "PartsEngine" Flat operations end to end: the real program, headless,
// runs a game made here (script assembled from flat_game.vxa, "dance" in the
// game's Flat archive) that plays the animation in a part and reports, each
// frame, the frame the operations give until the animation reaches its end.
// One presented frame is captured and checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/qpk_writer.h"
#include "testing/recorded_output.h"
#include "testing/test_game.h"
#include "testing/vxb_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CFlatWriter;
using testsupport::FlatBytes;

// The presentation captured, and its file.
constexpr const char* kCapturedFrame = "10";
constexpr const char* kCapturedFile = "frame-10.png";

// "dance": 25 frames a second, one opaque 20 x 10 image of (200, 50, 50) on
// frames 0 to 24, standing at the part's point.
FlatBytes Dance() {
    CFlatWriter w(6);
    testsupport::FlatHeader header;
    header.version = 6;
    header.frameRate = 25;
    header.partWidth = 20;
    header.partHeight = 10;
    w.AddHeader(header);
    FlatBytes pixels;
    for (int k = 0; k < 20 * 10; ++k)
        pixels.insert(pixels.end(), {200, 50, 50, 255});
    w.AddLibrary({w.Image("a", testsupport::WritePNG(20, 10, 6, 8, pixels))});
    testsupport::FlatLayer layer = testsupport::FlatGraphicLayer("a", 0, 25);
    for (testsupport::FlatGraphicKey& key : layer.keys)
        key.x = 0.0f;
    w.AddTimeLine(testsupport::FlatTimeLine({layer}));
    return w.Build();
}

// One that does not parse: its library entry runs past its chunk.
FlatBytes Bad() {
    CFlatWriter w(6);
    w.AddHeader();
    testsupport::FlatEntry entry = CFlatWriter::Sound("se", FlatBytes{'s', 'e'});
    entry.dataSize = 4096;
    w.AddLibrary({entry});
    return w.Build();
}

bool WriteGame(testsupport::CTestGame& game) {
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/flat_game.vxa");
    return script.good() && game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {}));
}

testsupport::ProgramResult RunGame(const testsupport::CTestGame& game, const std::string& frames = "") {
    std::map<std::string, std::string> environment = game.Environment();
    environment.insert_or_assign("VELTORUN_HEADLESS", std::string("1"));
    if (!frames.empty()) {
        environment.insert_or_assign("VELTORUN_FRAME_CAPTURE", std::string(kCapturedFrame));
        environment.insert_or_assign("VELTORUN_FRAME_CAPTURE_DIR", frames);
    }
    return testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {game.GameHost()},
                                       game.GameHost(), environment, 60);
}

// One step a frame from frame 0: 40 ms is one frame at 25 a second.
std::vector<std::string> ExpectedBoxes() {
    std::vector<std::string> expected = {"load 1", "bad 0", "end frame 24"};
    for (int frame = 0; frame <= 24; ++frame)
        expected.push_back(std::string("frame ").append(std::to_string(frame)));
    // Seeks: back at once and held; stopped, then resumed; forward counted at
    // once and reached on the next frame.
    for (const char* frame : {"5", "5", "6", "20", "20"})
        expected.push_back(std::string("frame ").append(frame));
    expected.push_back("exists 1 0 0");
    return expected;
}

TEST(FlatGame, PlaysTheAnimationFrameByFrameToItsEnd) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(WriteGame(game));
    testsupport::CQPKWriter archive;
    archive.Add("dance", Dance());
    ASSERT_TRUE(archive.Save(game.GameHost("gameFlat.qpk")));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    const testsupport::ProgramResult result = RunGame(game, frames);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.Boxes(), ExpectedBoxes()) << result.err;

    // The captured frame: the image at the part's point, the rest black.
    testsupport::RgbaPicture picture;
    ASSERT_TRUE(testsupport::ReadRgbaPng((fs::path(frames) / kCapturedFile).string(), picture));
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            const bool inside = x >= 100 && x < 120 && y >= 80 && y < 90;
            const int want[3] = {inside ? 200 : 0, inside ? 50 : 0, inside ? 50 : 0};
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - want[c]) > 1 && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": " << int(p[c]);
        }
    EXPECT_EQ(wrong, 0);
}

// Development mode: the loose "Data\Flat" files; "bad" fails with one debug
// line and the part plays on.
TEST(FlatGame, DevelopmentModeReadsTheLooseFiles) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(WriteGame(game));
    ASSERT_TRUE(game.Root().Write("game/game.DebugA", testsupport::BuildDebugInfoHead(42)));
    fs::create_directories(game.GameHost("Data/Flat"));
    ASSERT_TRUE(testsupport::CQPKWriter::WriteFile(game.GameHost("Data/Flat/dance.flat"), Dance()));
    ASSERT_TRUE(testsupport::CQPKWriter::WriteFile(game.GameHost("Data/Flat/bad.flat"), Bad()));

    const testsupport::ProgramResult result = RunGame(game);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> boxes = result.Boxes();
    // Development mode starts by naming the first developer tool it lacks.
    if (!boxes.empty() && boxes[0] == "【 DPAnalysis 】のCreatePlugin関数が失敗しました")
        boxes.erase(boxes.begin());
    EXPECT_EQ(boxes, ExpectedBoxes()) << result.err;
    std::size_t lines = 0;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);)
        lines += line.rfind("[debug]", 0) == 0 && line.find("bad") != std::string::npos;
    EXPECT_EQ(lines, 1u) << result.err;
}

}  // namespace
