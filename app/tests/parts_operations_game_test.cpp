// The "PartsEngine" operations end to end: the real program, headless, runs a
// game made here (script assembled from parts_operations_game.vxa, CG archive,
// main EX, font pack) that builds a construction background, a CG part, a
// text part, a moving gauge and a moving parent with a child, saves the
// screen thumbnail and makes a 3D layer whose scene is not shown. The settings
// give no ViewWidth and ViewHeight, so the program's screen is the default
// 1280 x 720: the scene is built on a 320 x 240 background in its top left
// corner and the rest stays black.
//
// The thumbnail is compared with the frame the program presented once the
// scene stood still (VELTORUN_FRAME_CAPTURE), not with the sprite-scene
// reference renderer: that model reads the running engine's sprite list,
// which lives in the program's process. The parts whose pixels follow from
// the script alone (fills, CGs, the gauge, the moved parent and child) are
// also checked against values worked out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/tests/frame_pictures.h"
#include "app/tests/game_files.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/surface_factory.h"
#include "testing/recorded_output.h"
#include "testing/test_game.h"
#include "testing/test_surface.h"

namespace {

namespace fs = std::filesystem;

// Frames are counted presentations; the motion ends by frame 11 and the
// script presents up to frame 40 before it ends, so frame 35 shows the
// scene the thumbnail was taken of.
constexpr int kStillFrame = 35;
constexpr int kPartsScreenWidth = 1280;
constexpr int kPartsScreenHeight = 720;

using framepictures::Rgb;

struct OperationCg {
    const char* name;
    int width, height;
    std::uint32_t argb;
};

// "box" has its top right quadrant transparent.
const OperationCg kCgs[] = {
    {"box", 16, 16, 0xFF30C030u},
    {"gauge", 100, 10, 0xFFE0E0E0u},
    {"parent", 40, 20, 0xFF2040F0u},
    {"child", 8, 8, 0xFFF0F020u},
};

bool WriteOperationCGArchive(const std::string& path) {
    std::vector<gamefiles::ArchiveCG> cgs;
    for (const OperationCg& cg : kCgs)
        cgs.push_back({cg.name, cg.width, cg.height, [cg](int x, int y) {
                           const bool clear = std::string(cg.name) == "box" && x >= 8 && y < 8;
                           return clear ? 0u : cg.argb;
                       }});
    return gamefiles::WriteCGArchive(path, cgs);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool ReadPng(const fs::path& path, Picture& picture) {
    testsupport::RgbaPicture read;
    if (!testsupport::ReadRgbaPng(path.string(), read))
        return false;
    picture.width = read.width;
    picture.height = read.height;
    const std::vector<std::uint8_t>& rgba = read.rgba;
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4)
        picture.pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    return true;
}

// The QNT file through the program's own decoder (32-bit, B G R A in memory).
bool DecodeQnt(const fs::path& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto* factory = new surfacefactory::CSurfaceFactory();
    auto* decoder = new decodecg::CDecodeCG(factory);
    ICGSurface* image = decoder->Decode(bytes.data(), static_cast<int>(bytes.size()));
    const bool ok = image && image->GetBitsPerPixel() == 32;
    if (ok) {
        picture.width = image->GetWidth();
        picture.height = image->GetHeight();
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = image->GetPixelAddress(x, y);
                picture.pixels.push_back({p[2], p[1], p[0]});
            }
    }
    if (image)
        image->Release();
    decoder->Release();
    factory->Release();
    return ok;
}

TEST(PartsOperationsGame, BuildsMovesAndThumbnailsTheScene) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/parts_operations_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Level = 1\n"));
    ASSERT_TRUE(WriteOperationCGArchive(game.GameHost("gameCG.qpk")));
    ASSERT_TRUE(gamefiles::WriteFontPack(game.GameHost("gameFont.fnl")));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["VELTORUN_FRAME_CAPTURE"] = std::to_string(kStillFrame);
    environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The 3D engine makes the layer's plug-in.
    EXPECT_EQ(result.err.find("【３Ｄレイヤパーツ】"), std::string::npos) << result.err;
    // Nothing else went wrong on the way (a missing CG or font would say so).
    EXPECT_EQ(result.err.find("[debug] ＣＧ"), std::string::npos) << result.err;

    // After five frames of 16 ms the parent is 80/160 of the way from 100 to
    // 200; the child sits 10 further right.
    const double parentX = 100.0 + (200.0 - 100.0) * (5 * 16) / 160.0;
    const std::vector<std::string> boxes = result.Boxes();
    ASSERT_EQ(boxes.size(), 3u) << result.err;
    EXPECT_NEAR(std::stod(boxes[0]), parentX + 10.0, 1e-3) << boxes[0];
    EXPECT_EQ(boxes[1], "thumbnail saved");
    EXPECT_EQ(boxes[2], "3D layer true");

    Picture thumbnail;
    ASSERT_TRUE(DecodeQnt(game.GameHost("thumb.qnt"), thumbnail));
    ASSERT_EQ(thumbnail.width, kPartsScreenWidth);
    ASSERT_EQ(thumbnail.height, kPartsScreenHeight);

    // The scene where it ended: the motions at their last values.
    const Rgb background{40, 60, 90};
    const Rgb black{0, 0, 0};
    EXPECT_EQ(thumbnail.At(5, 5), background);
    EXPECT_EQ(thumbnail.At(319, 239), background);
    EXPECT_EQ(thumbnail.At(320, 100), black);
    EXPECT_EQ(thumbnail.At(20, 20), (Rgb{200, 50, 50}));
    EXPECT_EQ(thumbnail.At(119, 69), (Rgb{200, 50, 50}));
    EXPECT_EQ(thumbnail.At(200, 38), (Rgb{0x30, 0xC0, 0x30}));
    EXPECT_EQ(thumbnail.At(212, 34), background);  // the box's clear quadrant
    EXPECT_EQ(thumbnail.At(20, 205), (Rgb{0xE0, 0xE0, 0xE0}));
    EXPECT_EQ(thumbnail.At(119, 205), (Rgb{0xE0, 0xE0, 0xE0}));  // the gauge full
    EXPECT_EQ(thumbnail.At(200, 140), (Rgb{0x20, 0x40, 0xF0}));
    EXPECT_EQ(thumbnail.At(199, 140), background);
    EXPECT_EQ(thumbnail.At(210, 146), (Rgb{0xF0, 0xF0, 0x20}));  // the child moved along
    EXPECT_EQ(thumbnail.At(217, 153), (Rgb{0xF0, 0xF0, 0x20}));
    int yellow = 0;
    for (int y = 100; y < 124; ++y)
        for (int x = 20; x < 60; ++x)
            yellow += thumbnail.At(x, y) == Rgb{255, 255, 0};
    EXPECT_GT(yellow, 0) << "no text drawn";

    // The thumbnail is the presented screen, within 1 a channel: the 3D layer
    // op 338 added after it draws nothing while its scene is not shown.
    Picture presented;
    ASSERT_TRUE(ReadPng(fs::path(frames) / ("frame-" + std::to_string(kStillFrame) + ".png"), presented));
    ASSERT_EQ(presented.width, thumbnail.width);
    ASSERT_EQ(presented.height, thumbnail.height);
    EXPECT_EQ(thumbnail.At(300, 200), background);
    EXPECT_EQ(presented.At(300, 200), background);
    int differing = 0;
    std::string first;
    for (int y = 0; y < thumbnail.height; ++y)
        for (int x = 0; x < thumbnail.width; ++x) {
            const Rgb a = thumbnail.At(x, y);
            const Rgb b = presented.At(x, y);
            if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1) {
                if (differing++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.r) + " " +
                            std::to_string(a.g) + " " + std::to_string(a.b) + " against " +
                            std::to_string(b.r) + " " + std::to_string(b.g) + " " + std::to_string(b.b);
            }
        }
    EXPECT_EQ(differing, 0) << "first at " << first;
}

}  // namespace
