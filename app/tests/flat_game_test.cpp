// The "PartsEngine" Flat operations end to end: the real program, headless,
// runs a game made here (script assembled from flat_game.vxa, "dance" and
// "burst" in the game's Flat archive, the CG "sub" in its CG archive) that
// plays the animations in parts and reports what the operations give.
// Presented frames are captured: four against pictures painted here from the
// keys "dance" was written with, one with the two "burst" parts side by side.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/game_files.h"
#include "foundation/text/sjis_literal.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/qpk_writer.h"
#include "testing/recorded_output.h"
#include "testing/sample_sound_banks.h"
#include "testing/sprite_pixel_model.h"
#include "testing/test_game.h"
#include "testing/test_surface.h"
#include "testing/vxb_writer.h"
#include "testing/wav_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CFlatWriter;
using testsupport::FlatBytes;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Colour {
    int r, g, b;
};

// A stereo 16-bit tone at 44100 Hz.
FlatBytes FlatTone(double hertz, double seconds) {
    std::vector<std::uint8_t> pcm;
    const int count = static_cast<int>(seconds * 44100.0);
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<std::int16_t>(0.5 * 32767.0 * std::sin(2.0 * M_PI * hertz * i / 44100.0));
        for (int channel = 0; channel < 2; ++channel) {
            pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
            pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
    }
    const std::vector<char> wav = testsupport::BuildWav(testsupport::WavSpec{}, pcm);
    return FlatBytes(wav.begin(), wav.end());
}

// The pitches of the animation's effect and of its own sound "se" (the
// bank's sound 1 is testsupport::kSampleEffect).
constexpr double kEffectHertz = 2000.0;
constexpr double kOwnSoundHertz = 1500.0;

FlatBytes SolidPng(int width, int height, Colour c) {
    FlatBytes pixels;
    for (int k = 0; k < width * height; ++k)
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                     static_cast<std::uint8_t>(c.b), 255});
    return testsupport::WritePNG(width, height, 6, 8, pixels);
}

// "dance": 25 frames a second, end frame 24, 60 x 40 as a part. Layers, all
// standing still: "a", opaque 20 x 10 at (0, 0); "b", 10 x 10 at (30, 0),
// alpha 128 with the multiply colour (255, 128, 255); the nested timeline
// "inner" at (0, 20) showing "c", 8 x 8, at (2, 2); the stop-motion "walk"
// ("walk.png" and "walk_01.png" to "walk_03.png", 6 x 6, looping one frame
// each) at (50, 0); a script key at frame 6 that jumps to 8; the sound "se"
// (its own tone) at frame 10.
constexpr Colour kA{200, 50, 50};
constexpr Colour kB{50, 200, 50};
constexpr Colour kC{50, 50, 200};
constexpr Colour kWalk[4] = {{250, 250, 0}, {0, 250, 250}, {250, 0, 250}, {250, 250, 250}};
// The CG that op 316 shows in place of "a".
constexpr Colour kSub{40, 160, 220};

testsupport::FlatLayer StillLayer(const std::string& resource, float x, float y) {
    testsupport::FlatLayer layer = testsupport::FlatGraphicLayer(resource, 0, 25);
    for (testsupport::FlatGraphicKey& key : layer.keys) {
        key.x = x;
        key.y = y;
    }
    return layer;
}

FlatBytes Dance() {
    CFlatWriter w(6);
    testsupport::FlatHeader header;
    header.version = 6;
    header.frameRate = 25;
    header.partWidth = 60;
    header.partHeight = 40;
    w.AddHeader(header);
    std::vector<testsupport::FlatEntry> entries = {
        w.Image("a", SolidPng(20, 10, kA)),
        w.Image("b", SolidPng(10, 10, kB)),
        w.Image("c", SolidPng(8, 8, kC)),
        w.TimeLineEntry("inner", testsupport::FlatTimeLine({StillLayer("c", 2.0f, 2.0f)})),
        CFlatWriter::StopMotion("walk", {"walk.png", 1, 1}),
        CFlatWriter::Sound("se", FlatTone(kOwnSoundHertz, 0.3))};
    for (int i = 0; i < 4; ++i)
        entries.push_back(w.Image(i == 0 ? "walk.png" : "walk_0" + std::to_string(i) + ".png", SolidPng(6, 6, kWalk[i])));
    w.AddLibrary(entries);
    testsupport::FlatLayer tinted = StillLayer("b", 30.0f, 0.0f);
    for (testsupport::FlatGraphicKey& key : tinted.keys) {
        key.alpha = 128;
        key.multiply = {255, 128, 255};
    }
    testsupport::FlatLayer script;
    script.kind = 5;
    script.count = 25;
    script.scriptKeys = {{6, {1, 8, 0}}};
    testsupport::FlatLayer sound;
    sound.kind = 4;
    sound.resource = "se";
    sound.count = 25;
    sound.soundFrames = {10};
    w.AddTimeLine(testsupport::FlatTimeLine({StillLayer("a", 0.0f, 0.0f), tinted, StillLayer("inner", 0.0f, 20.0f),
                                             StillLayer("walk", 50.0f, 0.0f), script, sound}));
    return w.Build();
}

// "burst": 40 frames, 200 x 200 as a part, one still emitter at (100, 100):
// 4 x 4 sparks on straight paths spread over 90 degrees, kept where they
// were emitted (follow mode 2).
FlatBytes Burst() {
    CFlatWriter w(6);
    testsupport::FlatHeader header;
    header.version = 6;
    header.frameRate = 25;
    header.partWidth = 200;
    header.partHeight = 200;
    w.AddHeader(header);
    testsupport::FlatEmitter e;
    e.resource = "spark";
    e.particleCount = 60;
    e.life = 15;
    e.scale = {1, 1, 1, 1, 1, 1};
    e.directionMode = 1;
    e.direction = {1, 0, 0};
    e.spreadAngle = 90.0f;
    e.initialSpeed = 3.0f;
    e.fadeInFrames = 0;
    e.fadeOutFrames = 0;
    e.followMode = 2;
    e.randomSeed = 5;
    w.AddLibrary({w.Image("spark", SolidPng(4, 4, {240, 240, 60})), w.Emitter("em", e)});
    testsupport::FlatLayer layer = testsupport::FlatGraphicLayer("em", 0, 40);
    for (testsupport::FlatGraphicKey& key : layer.keys) {
        key.x = 100.0f;
        key.y = 100.0f;
    }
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

bool WriteFlatCGArchive(const std::string& path) {
    return gamefiles::WriteCGArchive(
        path, {{"sub", 20, 10, [](int, int) {
                    return 0xFF000000u | static_cast<std::uint32_t>(kSub.r << 16 | kSub.g << 8 | kSub.b);
                }}});
}

std::uint32_t Pack(int a, Colour c) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
           static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// Part 1 at (100, 80) showing frame `frame` of "dance" over black, each
// layer's pixels through the sprite shader's model.
using PixelPicture = std::vector<testsupport::Pixel>;
PixelPicture PaintDance(int frame, bool substituted) {
    PixelPicture want(static_cast<std::size_t>(kWidth * kHeight), testsupport::Pixel{0, 0, 0, 255});
    struct Placed {
        int x, y, width, height;
        Colour colour;
        int alpha;
        Colour multiply;
    };
    const Placed placed[] = {
        {100, 80, 20, 10, substituted ? kSub : kA, 255, {255, 255, 255}},
        {130, 80, 10, 10, kB, 128, {255, 128, 255}},
        {102, 102, 8, 8, kC, 255, {255, 255, 255}},
        {150, 80, 6, 6, kWalk[frame % 4], 255, {255, 255, 255}},
    };
    for (const Placed& p : placed) {
        testsupport::SpriteShaderArgs args;
        args.transformed = true;
        args.textureAlpha = true;
        args.multiplyColour = Pack(p.alpha, p.multiply);
        args.addColour = 0;
        args.screenWidth = kWidth;
        args.screenHeight = kHeight;
        const testsupport::Pixel texel{static_cast<std::uint8_t>(p.colour.b), static_cast<std::uint8_t>(p.colour.g),
                                       static_cast<std::uint8_t>(p.colour.r), 255};
        for (int y = p.y; y < p.y + p.height; ++y)
            for (int x = p.x; x < p.x + p.width; ++x) {
                testsupport::Pixel& target = want[static_cast<std::size_t>(y) * kWidth + x];
                target = testsupport::ExpectedSpritePixel(args, texel, 0, target, x, y);
            }
    }
    return want;
}

// Pixels of the region around part 1 (the "burst" parts are further down)
// more than 1 away from the painted picture in any channel.
int CountWrongPixels(const testsupport::RgbaPicture& got, const PixelPicture& want, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 300; ++x) {
            const std::uint8_t* p = &got.rgba[(static_cast<std::size_t>(y) * got.width + x) * 4];
            const testsupport::Pixel& e = want[static_cast<std::size_t>(y) * kWidth + x];
            const int pairs[3][2] = {{p[0], e.r}, {p[1], e.g}, {p[2], e.b}};
            for (const auto& [g, w] : pairs)
                if (std::abs(g - w) > 1) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << what << ": pixel " << x << ", " << y << " is " << int(p[0]) << " "
                                      << int(p[1]) << " " << int(p[2]) << ", want " << int(e.r) << " "
                                      << int(e.g) << " " << int(e.b);
                    break;
                }
        }
    return wrong;
}

bool WriteGame(testsupport::CTestGame& game) {
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/flat_game.vxa");
    return script.good() && game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {}));
}

// With `frames`, presentations are captured there; with `recording`, the
// sound output is recorded there by SDL's disk driver.
testsupport::ProgramResult RunFlatGame(const testsupport::CTestGame& game, const std::string& frames = "",
                                       const std::string& recording = "") {
    std::map<std::string, std::string> environment = game.Environment();
    environment.insert_or_assign("VELTORUN_HEADLESS", std::string("1"));
    if (!recording.empty()) {
        environment.insert_or_assign("SDL_AUDIODRIVER", std::string("disk"));
        environment.insert_or_assign("SDL_DISKAUDIOFILE", recording);
    }
    if (!frames.empty()) {
        environment.insert_or_assign("VELTORUN_FRAME_CAPTURE", std::string("3,12,25,27,35"));
        environment.insert_or_assign("VELTORUN_FRAME_CAPTURE_DIR", frames);
    }
    return testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {game.GameHost()},
                                       game.GameHost(), environment, 60);
}

// What the game's boxes say, the info text's box left out.
std::vector<std::string> ExpectedBoxes() {
    std::vector<std::string> expected = {"load 1", "bad 0", "burst 1 1", "end frame 24"};
    // One step a frame from frame 0 (40 ms is a frame at 25 a second); the
    // script key at 6 jumps to 8.
    for (int frame = 0; frame <= 24; ++frame) {
        if (frame == 6 || frame == 7)
            continue;
        expected.push_back("frame " + std::to_string(frame) + (frame == 24 ? " 1 24" : " 0 24"));
    }
    // Seeks: back at once and held; stopped, then resumed (6 jumps on to 8);
    // forward counted at once and reached on the next frame; the frame with
    // the substitute.
    for (const char* frame : {"5", "5", "8", "20", "20"})
        expected.push_back(std::string("frame ").append(frame));
    expected.insert(expected.end(), {"cg sub", "frame 21", "cg ", "restart 1"});
    // Half speed from the start: a frame every two updates.
    for (const char* frame : {"0", "1", "1", "2", "2", "3"})
        expected.push_back(std::string("frame ").append(frame));
    // The loaded part stands where the skip to its end stopped (the jump at
    // 6), and plays on from there.
    expected.insert(expected.end(), {"save 1", "loaded 1", "frame 9", "frame 10", "exists 1 0 0"});
    return expected;
}

// The boxes, the info text's box taken out into `info`.
std::vector<std::string> SplitInfo(std::vector<std::string> boxes, std::string& info) {
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
        if (it->rfind("info ", 0) == 0) {
            info = *it;
            boxes.erase(it);
            break;
        }
    return boxes;
}

void WriteArchives(testsupport::CTestGame& game) {
    testsupport::CQPKWriter archive;
    archive.Add("dance", Dance());
    archive.Add(common::SJ("dance／効果音"), FlatTone(kEffectHertz, 0.3));
    archive.Add("burst", Burst());
    ASSERT_TRUE(archive.Save(game.GameHost("gameFlat.qpk")));
    ASSERT_TRUE(WriteFlatCGArchive(game.GameHost("gameCG.qpk")));
    std::string error;
    ASSERT_TRUE(testsupport::WriteSampleSoundBanks(game.GameHost(), "game", error)) << error;
}

TEST(FlatGame, PlaysSeeksSubstitutesSavesAndLoadsTheAnimation) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(WriteGame(game));
    WriteArchives(game);

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    const std::string recording = game.Root().Host("output.raw");
    const testsupport::ProgramResult result = RunFlatGame(game, frames, recording);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The captured frames kept for a look, when asked for.
    if (const char* out = std::getenv("VELTORUN_PICTURE_OUT"))
        fs::copy(frames, out, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string info;
    EXPECT_EQ(SplitInfo(result.Boxes(), info), ExpectedBoxes()) << result.err;
    // Op 315: the animation's info text, its frame rate and end frame among it.
    EXPECT_EQ(info.rfind("info FPS", 0), 0u) << info;
    EXPECT_NE(info.find("> 25"), std::string::npos) << info;
    EXPECT_NE(info.find("終了フレーム"), std::string::npos) << info;

    // Presentations 3, 12 and 25 show frames 2, 13 and 8; presentation 27
    // shows frame 21 with "sub" in place of "a".
    struct Capture {
        int presentation, frame;
        bool substituted;
    };
    for (const Capture& c : {Capture{3, 2, false}, Capture{12, 13, false}, Capture{25, 8, false},
                             Capture{27, 21, true}}) {
        const std::string what = "presentation " + std::to_string(c.presentation);
        testsupport::RgbaPicture picture;
        ASSERT_TRUE(testsupport::ReadRgbaPng(
            (fs::path(frames) / ("frame-" + std::to_string(c.presentation) + ".png")).string(), picture))
            << what;
        ASSERT_EQ(picture.width, kWidth);
        ASSERT_EQ(picture.height, kHeight);
        EXPECT_EQ(CountWrongPixels(picture, PaintDance(c.frame, c.substituted), what), 0) << what;
    }

    // The last presentation: "burst" played to frame 20 in part 2 and seeked
    // to it in part 3, both paused, draw the same particles at their points.
    testsupport::RgbaPicture last;
    ASSERT_TRUE(testsupport::ReadRgbaPng((fs::path(frames) / "frame-35.png").string(), last));
    ASSERT_EQ(last.width, kWidth);
    int differing = 0, lit = 0;
    for (int y = 350; y < kHeight; ++y)
        for (int x = 250; x < 650; ++x) {
            const std::uint8_t* played = &last.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            const std::uint8_t* seeked = &last.rgba[(static_cast<std::size_t>(y) * kWidth + x + 500) * 4];
            differing += played[0] != seeked[0] || played[1] != seeked[1] || played[2] != seeked[2];
            lit += played[0] != 0 || played[1] != 0 || played[2] != 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 16 * 10);  // at least ten sparks show

    // The recording: the effect (it plays from frame 0, and again after the
    // restart) and, for the sound of frame 10, the bank's sound 1 that op 317
    // put in its place; the animation's own "se" never plays.
    const std::vector<std::int16_t> left = testsupport::ReadLeftChannel(recording);
    ASSERT_GT(left.size(), 44100u) << result.err;
    EXPECT_GT(testsupport::LoudestToneAt(left, 44100.0, kEffectHertz), 0.1);
    EXPECT_GT(testsupport::LoudestToneAt(left, 44100.0, testsupport::kSampleEffect.hertz), 0.1);
    EXPECT_LT(testsupport::LoudestToneAt(left, 44100.0, kOwnSoundHertz), 0.01);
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
    ASSERT_TRUE(testsupport::CQPKWriter::WriteFile(game.GameHost("Data/Flat/burst.flat"), Burst()));
    ASSERT_TRUE(WriteFlatCGArchive(game.GameHost("gameCG.qpk")));

    const testsupport::ProgramResult result = RunFlatGame(game);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> boxes = result.Boxes();
    // Development mode starts by naming the first developer tool it lacks.
    if (!boxes.empty() && boxes[0].ends_with("】のCreatePlugin関数が失敗しました"))
        boxes.erase(boxes.begin());
    std::string info;
    EXPECT_EQ(SplitInfo(boxes, info), ExpectedBoxes()) << result.err;
    std::size_t lines = 0;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);)
        lines += line.rfind("[debug]", 0) == 0 && line.find("bad") != std::string::npos;
    EXPECT_EQ(lines, 1u) << result.err;
}

}  // namespace
