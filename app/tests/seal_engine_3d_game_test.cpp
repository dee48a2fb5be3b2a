// A 3D game end to end: the real program, headless, runs a game made here
// (seal_engine_3d_game.vxa) whose 3D layer shows a scene loaded from the
// game's "Data\3DData.red": a ground with a collision mesh, a textured box
// with its property file, a skinned figure with its motion, a light file, a
// spark effect and the sky as a background CG. The script's boxes give what
// it asked of the scene (ground height, ground pick, screen point, path,
// colour count, instance count, effect frames); the presented frames are
// held against reviewed pictures and against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/groundwork/light_param_list.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "testing/golden_image.h"
#include "testing/image_writers.h"
#include "testing/recorded_output.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;
using Pol = testsupport::CPOLWriter;
using Bytes = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;

constexpr int kSceneWidth = 320;
constexpr int kSceneHeight = 240;
// Presented frames: the scene, the camera moved, after suspend and resume,
// at the parts' save, after loading that save.
constexpr int kScene = 51;
constexpr int kMoved = 52;
constexpr int kResumed = 55;
constexpr int kSaved = 56;
constexpr int kLoaded = 70;

// An upward square of the collision mesh (file units), `y` high.
Pol::Object CollisionSquare(float half, float y) {
    Pol::Object object;
    object.name = "collision";
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const auto& corner : corners) {
        Pol::Vertex vertex;
        vertex.x = corner[0];
        vertex.y = y;
        vertex.z = corner[1];
        object.vertices.push_back(vertex);
        object.uvs[0].push_back({0.0f, 0.0f});
    }
    // Reversed when read: these come out upward.
    for (const auto& c : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        Pol::Face face;
        face.vertex = c;
        face.uv[0] = c;
        object.faces.push_back(face);
    }
    return object;
}

Bytes Text(const std::string& utf8) {
    const std::string sjis = common::SJ(utf8.c_str());
    return Bytes(sjis.begin(), sjis.end());
}

// A checker of two warm browns, 8 x 8.
Bytes WoodTexture() {
    Bytes rgb;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(dark ? 150 : 210), static_cast<std::uint8_t>(dark ? 90 : 140),
                                   static_cast<std::uint8_t>(dark ? 40 : 70)});
        }
    return testsupport::WritePNG(8, 8, 2, 8, rgb);
}

// Blue at the top, paler towards the horizon, 64 x 48, 24 bits (the
// writer takes blue, green, red, alpha a pixel, rows top first).
Bytes Sky() {
    Bytes bgra;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int t = y * 4;
            bgra.insert(bgra.end(),
                        {0xE0, static_cast<std::uint8_t>(0x60 + t / 2), static_cast<std::uint8_t>(0x40 + t / 2), 0xFF});
        }
    return testsupport::WriteBMP(24, 64, 48, bgra);
}

// A warm spot fading out towards its rim, 16 x 16 with alpha.
Bytes SparkTexture() {
    Bytes rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = (static_cast<float>(x) - 7.5f) / 8.0f, dy = (static_cast<float>(y) - 7.5f) / 8.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const auto alpha = static_cast<std::uint8_t>(r < 1.0f ? (1.0f - r * r) * 255.0f : 0.0f);
            rgba.insert(rgba.end(), {0xFF, 0xE0, 0x80, alpha});
        }
    return testsupport::WritePNG(16, 16, 6, 8, rgba);
}

// The scene's light travels the way the script's shadows fall (0.4, -1,
// 0.3).
Bytes LightFile() {
    sealengine::CLightParamList params;
    params.Values()[0] = 0.25f;
    params.Values()[8] = 0.4f;
    params.Values()[9] = -1.0f;
    params.Values()[10] = 0.3f;
    fileimage::CFileImageMaker maker;
    params.Write(maker);
    return maker.GetVector();
}

Bytes Archive() {
    using modeltest::Box;
    using modeltest::Material;
    Pol::Model ground;
    ground.materials = {Material("Ground")};
    ground.objects = {Box("Ground", 0, {0, -22, 0}, {300, 2, 300}, 0xFF608040u), CollisionSquare(150, -20)};
    Pol::Model box;
    box.materials = {Material("Wood", {"wood.png"})};
    box.objects = {Box("Box", 0, {-40, 0, 0}, {14, 14, 14}, 0xFFFFFFFFu)};
    Pol::Model figure = modeltest::SkinnedColumn(3, 20, 6, "Figure");
    figure.materials = {Material("Skin")};
    return testsupport::CQDRWriter::Write({
        Entry("Ground\\Ground.pol", Pol::Write(ground), 0),
        Entry("Box\\Box.pol", Pol::Write(box), 0),
        Entry("Box\\Box.opr", Text("Mesh = \"Box\" HeightDetection = true")),
        Entry("Box\\wood.png", WoodTexture()),
        Entry("Figure\\Figure.pol", Pol::Write(figure), 0),
        Entry("Figure\\Bend.mot", modeltest::BendMotion(3, 20, 31, 2.0f)),
        Entry("Light\\Day.litp", LightFile()),
        Entry("Effect\\Spark\\Spark.3de",
              Text("ループ開始フレーム = 20 ループ終了フレーム = 60 "
                   "オブジェクト \"spark\" = { 位置 = { 10, 0.8, 0, 0.5 }, { 40, 0.8, 0, 0.5 } 個数 = 3 "
                   "子フレーム = 50 テクスチャ = \"spark\" ブレンドタイプ = 標準 開始サイズ = 0.25 "
                   "終了サイズ = 0.1 方向タイプ = 指定方向 方向 = 0, 1, 0 速度 = 0.5 }")),
        Entry("Effect\\Spark\\spark.png", SparkTexture()),
        Entry("sky.bmp", Sky()),
    });
}

std::vector<std::uint8_t> Bgra(const testsupport::RgbaPicture& picture) {
    std::vector<std::uint8_t> bgra = picture.rgba;
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    return bgra;
}

TEST(SealEngine3DGame, AWholeSceneLoadsDrawsAnswersAndSurvivesSuspendAndSaves) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings("ViewWidth = " + std::to_string(kSceneWidth) +
                       "\nViewHeight = " + std::to_string(kSceneHeight) + "\n");
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/seal_engine_3d_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    const Bytes archive = Archive();
    fs::create_directories(game.GameHost("Data"));
    std::ofstream(game.GameHost("Data/3DData.red"), std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    std::string captures;
    for (int frame : {kScene, kMoved, kResumed, kSaved, kLoaded})
        captures += (captures.empty() ? "" : ",") + std::to_string(frame);
    environment["VELTORUN_FRAME_CAPTURE"] = captures;
    environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 120);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // The ground's top is 20 file units down (-0.51); the screen centre's ray
    // falls 10 degrees from (0, 0.5, -3) and meets it 5.72 further on; the box
    // stands at x -1.016; the path runs inside one ground triangle (start, its
    // centre, goal); every pixel counts its blue, green and red byte once;
    // five instances; the effect's frames as its file gives them; the
    // weighted colour count is checked against the picture below.
    std::vector<std::string> expected = {
        "sprites 1",          "layer 1",          "render mode 1",
        "load Ground 1",      "load Box 1",       "load Figure 1",
        "motion 1",           "load Light\\Day.litp 1", "load Effect\\Spark 1",
        "light 1",            "loading 0",        "ground under box -0.51",
        "pick centre 1",      "centre x 0.00",    "centre y -0.51",
        "centre z 2.72",      "box on screen 1",  "box x 67",
        "box y 117",          "path 1",           "path points 3",
        "colours 1",          "colour sum " + std::to_string(3 * kSceneWidth * kSceneHeight),
        "colour weight ?",    "instances 5",        "effect from 10",   "effect to 90",
        "suspend 1",          "suspended 1",      "resume 1",
        "save 1",             "load 1",           "frames 70",
        "main関数の処理が終わりました"};
    std::map<int, testsupport::RgbaPicture> shot;
    for (int number : {kScene, kMoved, kResumed, kSaved, kLoaded}) {
        ASSERT_TRUE(testsupport::ReadRgbaPng(frames + "/frame-" + std::to_string(number) + ".png", shot[number]))
            << "frame " << number << "\n"
            << result.err;
        ASSERT_EQ(shot[number].width, kSceneWidth);
        ASSERT_EQ(shot[number].height, kSceneHeight);
    }
    // The colour count is of the scene as the next frame shows it: the sum
    // of its red, green and blue bytes is the table's weighted sum.
    long long weight = 0;
    for (std::size_t i = 0; i < shot[kScene].rgba.size(); i += 4)
        weight += shot[kScene].rgba[i] + shot[kScene].rgba[i + 1] + shot[kScene].rgba[i + 2];
    for (std::string& line : expected)
        if (line == "colour weight ?")
            line = "colour weight " + std::to_string(weight);
    EXPECT_EQ(result.Boxes(), expected) << result.err;
    const testsupport::GoldenTolerance tolerance{3, 0.005};
    for (const auto& [number, name] : {std::pair{kScene, "engine3d_game_scene"}, std::pair{kMoved, "engine3d_game_camera"}}) {
        const testsupport::GoldenResult match =
            testsupport::CompareWithGolden(name, kSceneWidth, kSceneHeight, Bgra(shot[number]), tolerance);
        EXPECT_TRUE(match.matched) << name << ": " << match.message;
    }
    // Suspend and resume, and a save loaded after the camera moved away,
    // give back the same picture.
    EXPECT_EQ(testsupport::DifferingPixels(shot[kMoved], shot[kResumed], 0), 0u);
    EXPECT_EQ(testsupport::DifferingPixels(shot[kMoved], shot[kSaved], 0), 0u);
    EXPECT_EQ(testsupport::DifferingPixels(shot[kSaved], shot[kLoaded], 0), 0u);
    // The box's screen point shows the box: the wood's brown, red over
    // green over blue.
    const std::uint8_t* wood = &shot[kScene].rgba[(117u * kSceneWidth + 67u) * 4];
    EXPECT_GT(wood[0], wood[1]);
    EXPECT_GT(wood[1], wood[2]);
}

}  // namespace
