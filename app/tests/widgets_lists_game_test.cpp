// Scroll bars, list boxes and combo boxes end to end: the real program,
// headless, runs widgets_lists_game.vxa while the scripted player holds the
// right arrow of a horizontal bar (step 5) whose position a picture's x
// follows, drags its bar 40 pixels and past the end, clicks its track,
// clicks the list to focus it, wheels it two notches toward the player,
// clicks a row, hovers another and clicks the combo box's field and button.
// The boxes tell the scrolls, selections and clicks the script read; frames
// after the drag, after the wheel, with the selection and hover highlights
// and with the combo box focused are compared with the reviewed references
// in app/tests/reference/widgets_lists/ (the top left 600 x 290 pixels,
// exactly), and the field's and the bars' pixels with their colours.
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

constexpr int kListCropWidth = 600;
constexpr int kListCropHeight = 290;

std::string ListPartsEngineDeclarations() {
    const std::map<int, std::string> used = {
        {0, "int SubOp int ref:array@int ref:array@float ref:array@string"},
        {8, "void Update int bool bool"},
        {9, "void LatchInput"},
        {28, "void PopMessage"},
        {29, "int GetMessagePartNumber"},
        {32, "int GetMessageType"},
        {35, "int GetMessageVariableInt int"},
        {44, "void SetPos int float float"},
        {45, "void SetZ int int"},
        {57, "void SetShow int bool"},
        {161, "void SetVScrollbarTotal int int"},
        {162, "void SetVScrollbarVisible int int"},
        {171, "void SetVScrollbarCG int string"},
        {183, "void SetHScrollbarVisible int int"},
        {186, "void SetHScrollbarStep int int"},
        {189, "int GetHScrollbarPos int"},
        {215, "void SetListBoxBackgroundCG int string"},
        {218, "int GetListBoxTopItem int"},
        {219, "void AddListBoxItem int string"},
        {226, "int GetListBoxHoverItem int"},
        {238, "void SetComboBoxText int string"},
        {262, "bool SetPartsCG int string int int"},
    };
    std::string text;
    for (int op = 0; op <= 364; ++op) {
        const auto found = used.find(op);
        text += ".hll PartsEngine " +
                (found != used.end() ? found->second : "void Op" + std::to_string(op)) + "\n";
    }
    return text;
}

// The player: hold the right arrow of bar 1 (x 252..275) from frame 6 to
// 30; press its bar at x 100, drag it 40 pixels right, then past the end,
// release; click its track at x 150; click row 1 of the list (focus), wheel
// two notches toward the player, click the row at y 130, hover the one at
// y 162; click the combo box's field, then its button.
constexpr const char* kListPlayer =
    "1 focus; 5 move 264 30; 6 down 264 30; 30 up 264 30; "
    "34 move 100 30; 35 down 100 30; 37 move 140 30; 41 move 500 30; 43 up 500 30; "
    "47 move 150 30; 48 down 150 30; 50 up 150 30; "
    "56 move 60 105; 57 down 60 105; 59 up 60 105; 62 wheel -2; "
    "68 move 60 130; 70 down 60 130; 72 up 60 130; 74 move 60 162; "
    "80 move 350 88; 81 down 350 88; 83 up 350 88; 85 move 490 88; 86 down 490 88; 88 up 490 88";

const Capture kListCaptures[] = {
    {39, "drag"},
    {67, "wheel"},
    {78, "highlights"},
    {92, "combo"},
};

// The linked picture, the list's background and the vertical bar's
// pictures: its arrows in every state, the bar (40 long) and the track.
std::vector<gamefiles::SolidCG> ListCgs() {
    using common::SJ;
    return {
        {"pic", 40, 40, 0xFFE08020u},
        {"lbg", 184, 150, 0xFFE0F0FFu},
        {"sb" + SJ("／上ボタン／通常"), 24, 24, 0xFF3C78C8u},
        {"sb" + SJ("／上ボタン／オン"), 24, 24, 0xFF50A0F0u},
        {"sb" + SJ("／上ボタン／ダウン"), 24, 24, 0xFF1E3C78u},
        {"sb" + SJ("／上ボタン／無効"), 24, 24, 0xFF646464u},
        {"sb" + SJ("／下ボタン／通常"), 24, 24, 0xFFC83C3Cu},
        {"sb" + SJ("／下ボタン／オン"), 24, 24, 0xFFF05A5Au},
        {"sb" + SJ("／下ボタン／ダウン"), 24, 24, 0xFF962828u},
        {"sb" + SJ("／下ボタン／無効"), 24, 24, 0xFF646464u},
        {"sb" + SJ("／バー／通常"), 24, 40, 0xFF3CC83Cu},
        {"sb" + SJ("／背景"), 24, 208, 0xFF283828u},
    };
}

TEST(WidgetsListsGame, PlayerScrollsSelectsAndClicks) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    const fs::path root = fs::path(source ? source : ".");
    std::ifstream script(root / "app/tests/widgets_lists_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(ListPartsEngineDeclarations() +
                                 std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Level = 1\n"));
    ASSERT_TRUE(gamefiles::WriteSolidCGArchive(game.GameHost("gameCG.qpk"), ListCgs()));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    std::string captureList;
    for (const Capture& capture : kListCaptures)
        captureList += std::to_string(capture.frame) + ",";
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["VELTORUN_FRAME_EVENTS"] = kListPlayer;
    environment["VELTORUN_FRAME_CAPTURE"] = captureList;
    environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    EXPECT_EQ(result.err.find("[debug] ＣＧ"), std::string::npos) << result.err;

    // Holding the arrow: 5 at the press, then a step once more than 500 ms
    // have passed and every 80 ms after, until the release; the picture
    // follows. The drag of 40 pixels over 167 of free track from rate 0.25,
    // then past the end; the track press centres the bar at x 150. The
    // first click focuses the list and selects row 1; two notches toward
    // the player scroll six items; the click at y 130 is row 3, item 9; the
    // cursor then rests on item 11. Field and button click alike.
    EXPECT_EQ(result.Boxes(), (std::vector<std::string>{
                                  "scroll 6 1 5 80",
                                  "scroll 22 1 10 80",
                                  "scroll 25 1 15 80",
                                  "scroll 28 1 20 80",
                                  "click 1 264 30 1",
                                  "scroll 37 1 39 80",
                                  "scroll 41 1 80 80",
                                  "scroll 48 1 41 80",
                                  "pos 41",
                                  "item 3 1",
                                  "click 3 60 105 1",
                                  "top 6",
                                  "item 3 9",
                                  "click 3 60 130 1",
                                  "hover 11",
                                  "click 4 350 88 1",
                                  "click 4 490 88 1",
                              }))
        << result.err;

    const fs::path references = root / "app/tests/reference/widgets_lists";
    // Mismatches are kept in the build folder, each beside its reference.
    const fs::path kept =
        (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames" / "widgets_lists").lexically_normal();
    std::map<std::string, testsupport::RgbaPicture> shots;
    for (const Capture& capture : kListCaptures) {
        SCOPED_TRACE(capture.name);
        testsupport::RgbaPicture frame;
        ASSERT_TRUE(testsupport::ReadRgbaPng(
            (fs::path(frames) / ("frame-" + std::to_string(capture.frame) + ".png")).string(), frame))
            << result.err;
        ASSERT_GE(frame.width, kListCropWidth);
        ASSERT_GE(frame.height, kListCropHeight);
        const testsupport::RgbaPicture actual = Crop(frame, kListCropWidth, kListCropHeight);
        shots[capture.name] = actual;
        const fs::path reference = references / (std::string(capture.name) + ".png");
        testsupport::RgbaPicture expected;
        const bool read = testsupport::ReadRgbaPng(reference.string(), expected);
        const bool same = read && expected.width == actual.width && expected.height == actual.height &&
                          testsupport::DifferingPixels(expected, actual, 0) == 0;
        if (!same) {
            fs::create_directories(kept);
            WritePng(kept / (std::string(capture.name) + "-ACTUAL.png"), actual);
        }
        EXPECT_TRUE(read) << "no reference " << reference;
        EXPECT_TRUE(same) << "see " << (kept / (std::string(capture.name) + "-ACTUAL.png"));
    }

    // The default track (200) and the bar's normal face, a gradient from 140
    // to 160 down its 24 rows (row 10 here).
    ASSERT_EQ(shots.size(), std::size(kListCaptures));
    EXPECT_EQ(At(shots["drag"], 60, 30), (Rgb{200, 200, 200}));
    EXPECT_EQ(At(shots["wheel"], 150, 30), (Rgb{148, 148, 148}));
    // The combo field, white, multiplied by (254, 254, 255) while the list
    // has the focus and by (199, 199, 255) once the combo box has it.
    EXPECT_EQ(At(shots["highlights"], 450, 93), (Rgb{254, 254, 255}));
    EXPECT_EQ(At(shots["combo"], 450, 93), (Rgb{199, 199, 255}));
}

}  // namespace
