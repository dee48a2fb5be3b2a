// Single-line text boxes end to end: the real program, headless, runs
// text_box_game.vxa while the scripted player focuses the window, clicks into
// the boxes, types (Japanese as the input method hands it over), composes,
// presses the editing and clipboard keys and drags a selection. The game
// tells every text-changed message with the box's text as the script reads
// it; frames with the caret, a selection, a scrolled long text and the grey
// read-only field are compared with reviewed references.
#include <gtest/gtest.h>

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
using framepictures::Capture;
using framepictures::kChannelTolerance;
using framepictures::kDifferingPixels;

// The "PartsEngine" declarations: operation n is the n-th declared.
std::string TextBoxPartsEngineDeclarations() {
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
        {194, "void SetTextBoxSize int int int"},
        {197, "void SetTextBoxText int string"},
        {198, "void GetTextBoxText int ref:string"},
    };
    std::string text;
    for (int op = 0; op <= 364; ++op) {
        const auto found = used.find(op);
        text += ".hll PartsEngine " +
                (found != used.end() ? found->second : "void Op" + std::to_string(op)) + "\n";
    }
    return text;
}

// Box 1's text area starts at x 103; at font size 24 a full-width character
// is 24 pixels wide and a half-width one 12. Frames are presentations; an
// event listed at frame N is seen by the game's frame N + 1.
const char* const kTextBoxPlayer =
    "5 focus; 6 move 150 115; 8 down 150 115; 10 up 150 115; "
    "12 text あいう; 14 text abc; "
    "16 key 37 down; 17 key 37 up; 18 key 37 down; 19 key 37 up; "
    "20 key 16 down; 22 key 37 down; 23 key 37 up; 24 key 16 up; "
    "26 key 17 down; 28 key 67 down; 29 key 67 up; 30 key 17 up; "
    "32 key 39 down; 33 key 39 up; "
    "34 key 17 down; 36 key 86 down; 37 key 86 up; 38 key 17 up; "
    "40 key 8 down; 41 key 8 up; "
    "42 editstart; 44 key 8 down; 45 key 8 up; 46 editend; "
    "48 text 漢字; 50 key 13 down; 51 key 13 up; "
    // Press before い (x 26), drag to before 漢 (x 86), release: いうa.
    "52 move 129 115; 54 down 129 115; 56 move 160 115; 58 move 189 115; 60 up 189 115; "
    "62 key 17 down; 64 key 88 down; 65 key 88 up; 66 key 17 up; "
    // The read-only box: Ctrl+A, Ctrl+C.
    "68 move 150 215; 70 down 150 215; 72 up 150 215; "
    "74 key 17 down; 76 key 65 down; 77 key 65 up; 78 key 67 down; 79 key 67 up; 80 key 17 up; "
    // Back in box 1 at the end: Ctrl+V.
    "82 move 480 115; 84 down 480 115; 86 up 480 115; "
    "88 key 17 down; 90 key 86 down; 91 key 86 up; 92 key 17 up; "
    // The long text: Ctrl+A takes the caret to the end, Left ends the selection.
    "94 move 150 315; 96 down 150 315; 98 up 150 315; "
    "100 key 17 down; 102 key 65 down; 103 key 65 up; 104 key 17 up; 106 key 37 down; 107 key 37 up";

const Capture kTextBoxCaptures[] = {
    {16, "typed-caret"},        {27, "selection"}, {59, "drag-selection"},
    {81, "read-only-selected"}, {112, "scrolled"},
};
TEST(TextBoxGame, EditsThroughThePlayersInput) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/text_box_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(TextBoxPartsEngineDeclarations() +
                                 std::string(std::istreambuf_iterator<char>(script), {})));
    ASSERT_TRUE(game.WriteMainEX("Level = 1\n"));

    const std::string frames = game.Root().Host("frames");
    fs::create_directories(frames);
    std::string captureList;
    for (const Capture& capture : kTextBoxCaptures)
        captureList += std::to_string(capture.frame) + ",";
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["VELTORUN_FRAME_EVENTS"] = kTextBoxPlayer;
    environment["VELTORUN_FRAME_CAPTURE"] = captureList;
    environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 90);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::vector<std::string> expected = {
        // The script's own texts, in the first frame the boxes are shown.
        "changed 2 RO text",
        "changed 3 0123456789abcdefghij0123456789ABCDEFGHIJ0123456789klmnopqrst",
        "changed 1 あいう",
        "changed 1 あいうabc",
        "changed 1 あいうaabc",
        "changed 1 あいうabc",
        "changed 1 あいうa漢字bc",
        "changed 1 あいうa漢字bc",  // Enter
        "changed 1 あ漢字bc",
        "changed 1 あ漢字bc",  // focus out
        "changed 2 RO text",    // focus out
        "changed 1 あ漢字bcRO text",
        "changed 1 あ漢字bcRO text",  // focus out to box 3
        "final 1 あ漢字bcRO text",
        "final 2 RO text",
        "final 3 0123456789abcdefghij0123456789ABCDEFGHIJ0123456789klmnopqrst",
    };
    std::vector<std::string> boxes = result.Boxes();
    // The game's own end box.
    if (!boxes.empty() && boxes.back().find("main") != std::string::npos)
        boxes.pop_back();
    EXPECT_EQ(boxes, expected) << result.err;

    const fs::path references = fs::path(source ? source : ".") / "app/tests/reference/widgets_text";
    const fs::path kept = (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames").lexically_normal();
    for (const Capture& capture : kTextBoxCaptures) {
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
            fs::copy_file(frame, kept / ("text-box-" + std::string(capture.name) + "-ACTUAL.png"),
                          fs::copy_options::overwrite_existing);
        }
        EXPECT_TRUE(read) << "no reference " << reference;
        EXPECT_TRUE(same) << "see " << (kept / ("text-box-" + std::string(capture.name) + "-ACTUAL.png"));
    }
}

}  // namespace
