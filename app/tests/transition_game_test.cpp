// A screen transition end to end: the real program, headless, runs a game
// made here (script assembled from transition_game.vxa) that cross-fades
// (transition 1) from a red 400 x 300 rectangle at (100, 100) to a blue one
// at (300, 200) on an 800 x 600 screen. The presented frames are read back
// and compared, every pixel, with pictures worked out here: the frame at
// progress 0 is the old picture, the one at 1.0 the new picture, the one at
// 0.5 the blend of the two, and the frame drawn the plain way after the
// transition ended equals the one at 1.0.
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
#include "testing/recorded_output.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Presented frames: the red view, progress 0, 0.5 and 1.0, the blue view.
constexpr int kOldFrame = 1;
constexpr int kStartFrame = 2;
constexpr int kHalfFrame = 3;
constexpr int kEndFrame = 4;
constexpr int kNewFrame = 5;

using framepictures::Rgb;

bool Inside(int x, int y, int left, int top) {
    return x >= left && x < left + 400 && y >= top && y < top + 300;
}
Rgb OldPicture(int x, int y) {
    return Inside(x, y, 100, 100) ? Rgb{255, 0, 0} : Rgb{0, 0, 0};
}
Rgb NewPicture(int x, int y) {
    return Inside(x, y, 300, 200) ? Rgb{0, 0, 255} : Rgb{0, 0, 0};
}

// The cross-fade draws the new picture with vertex alpha trunc(p x 255) over
// the old one: each channel new x a / 255 + old x (255 - a) / 255, rounded.
Rgb Blend(Rgb a, Rgb b, int alpha) {
    auto mix = [alpha](int over, int under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

struct Frame {
    testsupport::RgbaPicture picture;
    Rgb At(int x, int y) const {
        const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

std::string RgbText(Rgb c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

// Every pixel of the frame against the model; the first few that differ are
// reported, with the count.
template <class Model>
void ExpectFrame(const Frame& frame, Model model, const std::string& what) {
    ASSERT_EQ(frame.picture.width, kScreenWidth) << what;
    ASSERT_EQ(frame.picture.height, kScreenHeight) << what;
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const Rgb got = frame.At(x, y), want = model(x, y);
            if (!(got == want) && ++wrong <= 5)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << RgbText(got) << ", not "
                              << RgbText(want);
        }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(TransitionGame, CrossFadeFramesAreTheOldPictureTheBlendAndTheNewPicture) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings("ViewWidth = " + std::to_string(kScreenWidth) +
                       "\nViewHeight = " + std::to_string(kScreenHeight) + "\n");
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/transition_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Level = 1\n"));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["VELTORUN_FRAME_CAPTURE"] = "1,2,3,4,5";
    environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {"view 1",     "second scene 1", "copied 1",
                                               "started 1",  "progress 1",     "progress 1",
                                               "progress 1", "ended 1",        "view 1"};
    ASSERT_EQ(result.Boxes(), expected) << result.err;

    std::map<int, Frame> shot;
    for (int number : {kOldFrame, kStartFrame, kHalfFrame, kEndFrame, kNewFrame})
        ASSERT_TRUE(testsupport::ReadRgbaPng(frames + "/frame-" + std::to_string(number) + ".png",
                                             shot[number].picture))
            << "frame " << number << "\n"
            << result.err;

    ExpectFrame(shot[kOldFrame], OldPicture, "the old picture drawn the plain way");
    ExpectFrame(shot[kStartFrame], OldPicture, "progress 0");
    ExpectFrame(
        shot[kHalfFrame], [](int x, int y) { return Blend(NewPicture(x, y), OldPicture(x, y), 127); },
        "progress 0.5");
    ExpectFrame(shot[kEndFrame], NewPicture, "progress 1");
    ExpectFrame(shot[kNewFrame], NewPicture, "the new picture drawn the plain way");
    // The blue rectangle's left column in every row, at the transition's end.
    for (int y = 200; y < 500; ++y)
        EXPECT_EQ(shot[kEndFrame].At(300, y), (Rgb{0, 0, 255})) << "row " << y;
}

}  // namespace
