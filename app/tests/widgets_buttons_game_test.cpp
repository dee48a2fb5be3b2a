// Push buttons, check boxes and radio-button groups end to end: the real
// program, headless, runs widgets_buttons_game.vxa while the scripted player
// hovers, presses and releases a default button, drags a CG button, clicks a
// disabled one, clicks a check box's label and right-clicks its box, and
// clicks the radio members E, F, F. The boxes tell the clicks and check
// changes the script read; frames of the idle faces, the hover, the pressed
// face, the drag and the checked boxes are compared with the reviewed
// references in app/tests/reference/widgets_buttons/ (the top left 400 x 180
// pixels, exactly), and the default face's pixels with the values its
// gradient and bevel steps give.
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
#include "foundation/text/sjis_literal.h"
#include "testing/recorded_output.h"
#include "testing/test_game.h"
#include "testing/test_surface.h"

namespace {

namespace fs = std::filesystem;
using framepictures::At;
using framepictures::Capture;
using framepictures::Crop;
using framepictures::Rgb;
using framepictures::WritePng;

constexpr int kButtonCropWidth = 400;
constexpr int kButtonCropHeight = 180;

// The player: focus, then hover, press and release the default button (1);
// drag the CG button (2) 40 pixels right and 10 down; click the disabled
// button (3); click check box 4's label, right-click its box; click the radio
// members 5, 6, 6; move away; an input method's composition starts and
// ends, which the widgets ignore.
constexpr const char* kButtonPlayer =
    "1 focus; 10 move 100 35; 14 down 100 35; 17 up 100 35; "
    "20 move 40 90; 22 down 40 90; 24 move 60 95; 26 move 80 100; 28 up 80 100; "
    "32 move 50 140; 34 down 50 140; 36 up 50 140; "
    "40 move 330 28; 42 down 330 28; 44 up 330 28; 48 move 305 28; 50 rdown 305 28; 52 rup 305 28; "
    "56 move 305 85; 58 down 305 85; 60 up 305 85; 64 move 305 115; 66 down 305 115; 68 up 305 115; "
    "72 down 305 115; 74 up 305 115; 78 move 600 400; 80 editstart; 81 editend";

const Capture kButtonCaptures[] = {
    {8, "idle"}, {12, "hover"}, {16, "pressed"}, {27, "drag"}, {82, "checked"},
};

std::vector<gamefiles::SolidCG> ButtonCgs() {
    using common::SJ;
    return {
        {"btn" + SJ("／通常"), 64, 24, 0xFF3C78C8u},
        {"btn" + SJ("／オン"), 64, 24, 0xFF50A0F0u},
        {"btn" + SJ("／ダウン"), 64, 24, 0xFF1E3C78u},
        {"btn" + SJ("／無効"), 64, 24, 0xFF646464u},
        {"chk" + SJ("／通常"), 16, 16, 0xFFC83C3Cu},
        {"chk" + SJ("／オン"), 16, 16, 0xFFF05A5Au},
        {"chk" + SJ("／ダウン"), 16, 16, 0xFF962828u},
        {"chk" + SJ("／チェック／通常"), 16, 16, 0xFF3CC83Cu},
        {"chk" + SJ("／チェック／オン"), 16, 16, 0xFF5AF05Au},
        {"chk" + SJ("／チェック／ダウン"), 16, 16, 0xFF289628u},
    };
}

// Row y of a gradient step of height h from `start` to `end`.
int GradientRow(int start, int end, int y, int h) {
    return start + (end - start) * y / h;
}

TEST(WidgetsButtonsGame, PlayerHoversPressesDragsAndClicks) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    const fs::path root = fs::path(source ? source : ".");
    std::ifstream script(root / "app/tests/widgets_buttons_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Level = 1\n"));
    ASSERT_TRUE(gamefiles::WriteSolidCGArchive(game.GameHost("gameCG.qpk"), ButtonCgs()));
    ASSERT_TRUE(gamefiles::WriteFontPack(game.GameHost("gameFont.fnl")));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    std::string captureList;
    for (const Capture& capture : kButtonCaptures)
        captureList += std::to_string(capture.frame) + ",";
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["VELTORUN_FRAME_EVENTS"] = kButtonPlayer;
    environment["VELTORUN_FRAME_CAPTURE"] = captureList;
    environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("[debug] ＣＧ"), std::string::npos) << result.err;

    // The release over the default button clicks it where the cursor is; the
    // dragged button follows the cursor and clicks where it was let go; the
    // disabled button sends no click. The CG button is as wide as its CG. The label click checks box 4, the
    // right click reports button 2 and leaves it checked, both relative to
    // the part. E checks; F unchecks E and checks itself; F again stays
    // checked, and the part hears that once. The loaded copy keeps the
    // caption and the check.
    EXPECT_EQ(result.Boxes(), (std::vector<std::string>{
                                  "click 1 100 35 1",
                                  "click 2 80 100 1",
                                  "drag 60 64",
                                  "check 4 1",
                                  "click 4 30 8 1",
                                  "click 4 5 8 2",
                                  "check 5 1",
                                  "click 5 5 5 1",
                                  "check 5 0",
                                  "check 6 1",
                                  "click 6 5 5 1",
                                  "check 6 1",
                                  "click 6 5 5 1",
                                  "loaded AB 1",
                              }))
        << result.err;

    const fs::path references = root / "app/tests/reference/widgets_buttons";
    // Mismatches are kept in the build folder, each beside its reference.
    const fs::path kept = (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames" / "widgets_buttons")
                              .lexically_normal();
    std::map<std::string, testsupport::RgbaPicture> shots;
    for (const Capture& capture : kButtonCaptures) {
        SCOPED_TRACE(capture.name);
        testsupport::RgbaPicture frame;
        ASSERT_TRUE(testsupport::ReadRgbaPng(
            (fs::path(frames) / ("frame-" + std::to_string(capture.frame) + ".png")).string(), frame))
            << result.err;
        ASSERT_GE(frame.width, kButtonCropWidth);
        ASSERT_GE(frame.height, kButtonCropHeight);
        const testsupport::RgbaPicture actual = Crop(frame, kButtonCropWidth, kButtonCropHeight);
        shots[capture.name] = actual;
        const fs::path reference = references / (std::string(capture.name) + ".png");
        testsupport::RgbaPicture expected;
        const bool read = testsupport::ReadRgbaPng(reference.string(), expected);
        // Exact: a caption one pixel off fails.
        const bool same = read && expected.width == actual.width && expected.height == actual.height &&
                          testsupport::DifferingPixels(expected, actual, 0) == 0;
        if (!same) {
            fs::create_directories(kept);
            WritePng(kept / (std::string(capture.name) + "-ACTUAL.png"), actual);
        }
        EXPECT_TRUE(read) << "no reference " << reference;
        EXPECT_TRUE(same) << "see " << (kept / (std::string(capture.name) + "-ACTUAL.png"));
    }

    // The default button's normal face at (20, 20), 200 x 30, colour 200:
    // two light rows on top and two light columns left (240), two dark rows
    // at the bottom and two dark columns right (110), and the gradient from
    // 210 to 190 between them.
    const testsupport::RgbaPicture& idle = shots["idle"];
    ASSERT_FALSE(idle.rgba.empty());
    const Rgb light{240, 240, 240}, dark{110, 110, 110};
    // (The right column's dark line starts on row 1, the left one's light
    // line ends on row 28: the corners are theirs.)
    for (int x : {20, 21, 120, 218}) {
        EXPECT_EQ(At(idle, x, 20), light) << x;
        EXPECT_EQ(At(idle, x, 21), light) << x;
    }
    for (int x : {21, 120, 219}) {
        EXPECT_EQ(At(idle, x, 48), dark) << x;
        EXPECT_EQ(At(idle, x, 49), dark) << x;
    }
    for (int y : {23, 35, 46}) {
        EXPECT_EQ(At(idle, 20, y), light) << y;
        EXPECT_EQ(At(idle, 21, y), light) << y;
        EXPECT_EQ(At(idle, 218, y), dark) << y;
        EXPECT_EQ(At(idle, 219, y), dark) << y;
        const int v = GradientRow(210, 190, y - 20, 30);
        EXPECT_EQ(At(idle, 30, y), (Rgb{v, v, v})) << y;
    }
    // Under the cursor: the gradient from 240 to 220.
    const int hover = GradientRow(240, 220, 15, 30);
    EXPECT_EQ(At(shots["hover"], 30, 35), (Rgb{hover, hover, hover}));
    // Pressed: from 200 to 180 with the light and dark frames swapped.
    const int pressed = GradientRow(200, 180, 15, 30);
    EXPECT_EQ(At(shots["pressed"], 30, 35), (Rgb{pressed, pressed, pressed}));
    EXPECT_EQ(At(shots["pressed"], 120, 20), (Rgb{150, 150, 150}));
    EXPECT_EQ(At(shots["pressed"], 120, 49), (Rgb{240, 240, 240}));
}

}  // namespace
