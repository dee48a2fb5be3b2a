// The multi-line text box and the layout box end to end: the real program,
// headless, runs widgets_multiline_game.vxa while the scripted player clicks
// into the box, presses Down eight times (the view follows), wheels two
// notches toward themself, types Japanese, presses Enter, types, selects a
// line up, copies, clicks at the end, pastes and drags the vertical bar. The
// game tells the box's text after each edit and, per arrangement of the
// layout box, each child's total position. Frames after the scroll, the
// edit, the drag and each arrangement are compared with reviewed references.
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
using framepictures::Capture;
using framepictures::kChannelTolerance;
using framepictures::kDifferingPixels;

std::string MultilinePartsEngineDeclarations() {
    const std::map<int, std::string> used = {
        {0, "int SubOp int ref:array@int ref:array@float ref:array@string"},
        {8, "void Update int bool bool"},
        {9, "void LatchInput"},
        {28, "void PopMessage"},
        {29, "int GetMessagePartNumber"},
        {32, "int GetMessageType"},
        {44, "void SetPos int float float"},
        {45, "void SetZ int int"},
        {57, "void SetShow int bool"},
        {83, "void SetMargin int int int int int"},
        {242, "void SetMultiTextBoxSize int int int"},
        {245, "void SetMultiTextBoxText int string"},
        {246, "void GetMultiTextBoxText int ref:string"},
        {255, "void SetLayoutBoxMode int int"},
        {257, "void SetLayoutBoxWrap int bool int"},
        {260, "void SetLayoutBoxAlignment int int"},
        {262, "bool SetPartsCG int string int int"},
        {345, "void SetParent int int"},
    };
    std::string text;
    for (int op = 0; op <= 364; ++op) {
        const auto found = used.find(op);
        text += ".hll PartsEngine " +
                (found != used.end() ? found->second : "void Op" + std::to_string(op)) + "\n";
    }
    return text;
}

// The box's text area starts at (43, 43); cells are 16 high, half-width
// characters 8 wide. The vertical bar runs down x 280..295 from y 40, its
// track between the arrows from y 56 to 136. Events listed at frame N are
// seen by the game's frame N + 1.
const char* const kMultilinePlayer =
    "1 focus; 4 move 60 50; 5 down 60 50; 7 up 60 50; "
    "9 key 40 down; 10 key 40 up; 11 key 40 down; 12 key 40 up; 13 key 40 down; 14 key 40 up; "
    "15 key 40 down; 16 key 40 up; 17 key 40 down; 18 key 40 up; 19 key 40 down; 20 key 40 up; "
    "21 key 40 down; 22 key 40 up; 23 key 40 down; 24 key 40 up; "
    "26 wheel -2; "
    "32 text 日本語; 35 key 13 down; 36 key 13 up; 38 text abc; "
    "41 key 16 down; 43 key 38 down; 44 key 38 up; 45 key 16 up; "
    "47 key 17 down; 49 key 67 down; 50 key 67 up; 51 key 17 up; "
    "53 move 270 145; 54 down 270 145; 56 up 270 145; "
    "58 key 17 down; 60 key 86 down; 61 key 86 up; 62 key 17 up; "
    "66 move 288 130; 67 down 288 130; 69 move 288 110; 71 move 288 80; 73 up 288 80";

const Capture kMultilineCaptures[] = {
    {30, "scrolled"},  {64, "edited"},    {76, "dragged"}, {80, "columns-1"},
    {84, "columns-5"}, {88, "columns-9"}, {92, "rows-1"},
};

// The layout box's five children.
std::vector<gamefiles::SolidCG> MultilineCgs() {
    return {
        {"c1", 40, 30, 0xFFE04040u}, {"c2", 30, 40, 0xFF40C040u}, {"c3", 50, 20, 0xFF4060E0u},
        {"c4", 20, 20, 0xFFE0C040u}, {"c5", 30, 30, 0xFFA040C0u},
    };
}

TEST(WidgetsMultilineGame, PlayerEditsAndTheLayoutBoxArranges) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    const fs::path root = fs::path(source ? source : ".");
    std::ifstream script(root / "app/tests/widgets_multiline_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(MultilinePartsEngineDeclarations() +
                                 std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Level = 1\n"));
    ASSERT_TRUE(gamefiles::WriteSolidCGArchive(game.GameHost("gameCG.qpk"), MultilineCgs()));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    std::string captureList;
    for (const Capture& capture : kMultilineCaptures)
        captureList += std::to_string(capture.frame) + ",";
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["VELTORUN_FRAME_EVENTS"] = kMultilinePlayer;
    environment["VELTORUN_FRAME_CAPTURE"] = captureList;
    environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 90);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("[debug] ＣＧ"), std::string::npos) << result.err;

    std::vector<std::string> boxes = result.Boxes();
    if (!boxes.empty() && boxes.back().find("main") != std::string::npos)
        boxes.pop_back();
    // The box's text after each edit, its line feeds written as the two
    // characters \n: typed into line 8 after "li", a line break, "abc", and
    // the copied "本語", LF, "abc" pasted at the end of line 12.
    auto text = [](int frame, std::vector<std::string> lines) {
        std::string joined = "text " + std::to_string(frame) + " ";
        for (std::size_t i = 0; i < lines.size(); ++i)
            joined += (i ? "\\n" : "") + lines[i];
        return joined;
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i)
        lines.push_back(std::string("line ") + (i < 10 ? "0" : "") + std::to_string(i));
    std::vector<std::string> expected = {text(1, lines)};
    lines[8] = "li日本語ne 08";
    expected.push_back(text(32, lines));
    lines[8] = "li日本語";
    lines.insert(lines.begin() + 9, "ne 08");
    expected.push_back(text(35, lines));
    lines[9] = "abcne 08";
    expected.push_back(text(38, lines));
    lines[13] = "line 12本語";
    lines.insert(lines.begin() + 14, "abc");
    expected.push_back(text(60, lines));
    // Each child's total position per arrangement: columns from the top
    // left wrapping past 100 (part 12 with margins 4, 2, 6, 0), anchored at
    // the centre and at the bottom right, then rows from the top left.
    for (const char* line :
         {"pos 11 420 60", "pos 12 426 94", "pos 13 420 136", "pos 14 470 60", "pos 15 470 80",
          "pos 11 460 108", "pos 12 460 138", "pos 13 460 184", "pos 14 510 108", "pos 15 510 128",
          "pos 11 500 156", "pos 12 500 124", "pos 13 500 80", "pos 14 450 156", "pos 15 450 136",
          "pos 11 420 60", "pos 12 466 64", "pos 13 420 106", "pos 14 470 106", "pos 15 490 106"})
        expected.push_back(line);
    EXPECT_EQ(boxes, expected) << result.err;

    const fs::path references = root / "app/tests/reference/widgets_multiline";
    const fs::path kept =
        (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames" / "widgets_multiline").lexically_normal();
    for (const Capture& capture : kMultilineCaptures) {
        SCOPED_TRACE(capture.name);
        const fs::path frame = fs::path(frames) / ("frame-" + std::to_string(capture.frame) + ".png");
        testsupport::RgbaPicture actual;
        ASSERT_TRUE(testsupport::ReadRgbaPng(frame.string(), actual)) << result.err;
        const fs::path reference = references / (std::string(capture.name) + ".png");
        testsupport::RgbaPicture wanted;
        const bool read = testsupport::ReadRgbaPng(reference.string(), wanted);
        const bool same = read && wanted.width == actual.width && wanted.height == actual.height &&
                          testsupport::DifferingPixels(wanted, actual, kChannelTolerance) <= kDifferingPixels;
        if (!same) {
            fs::create_directories(kept);
            fs::copy_file(frame, kept / (std::string(capture.name) + "-ACTUAL.png"),
                          fs::copy_options::overwrite_existing);
        }
        EXPECT_TRUE(read) << "no reference " << reference;
        EXPECT_TRUE(same) << "see " << (kept / (std::string(capture.name) + "-ACTUAL.png"));
    }
}

}  // namespace
