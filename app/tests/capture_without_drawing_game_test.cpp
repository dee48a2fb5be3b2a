// Screen capture in a game that binds no drawing library (the
// "SystemService" capture, operations 19 and 20): the real program, headless, runs a
// game that binds only "SystemService" and captures its 1280 x 720 screen,
// on which nothing was drawn yet, before its first frame and after it, whole
// and at divisor 2. Each capture answers true with the screen's pixels
// (black: nothing drawn), and no box is shown.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_game.h"

namespace {

// SystemService binds by declaration order: the functions before the two
// captures are declared for their places.
const char* kCaptureDeclarations = R"(
.global array@int pixels
.global int ok

.hll SystemService int GetVolumeNumof
.hll SystemService bool GetVolumeName int ref:string
.hll SystemService bool GetVolume int ref:int
.hll SystemService bool GetDefaultVolume int ref:int
.hll SystemService bool IsVolumeMute int ref:int
.hll SystemService bool SetVolumeName int string
.hll SystemService bool SetVolume int int
.hll SystemService bool SetVolumeMute int bool
.hll SystemService int GetGameVersion
.hll SystemService void GetGameName ref:string
.hll SystemService bool IsFullScreen
.hll SystemService bool ChangeToWindow
.hll SystemService bool ChangeToFullScreen
.hll SystemService bool RestoreWindow
.hll SystemService bool RebuildScreen
.hll SystemService int GetViewWidth
.hll SystemService int GetViewHeight
.hll SystemService int GetScreenWidth
.hll SystemService int GetScreenHeight
.hll SystemService bool CaptureScreen ref:array@int
.hll SystemService bool CaptureScreenReduced ref:array@int int

; report(label): a box "label OK COUNT FIRST LAST", the last capture's answer,
; its element count and its first and last elements.
.function void report
    .param string label
    PUSHLOCALPAGE
    PUSH lc:label
    S_REF
    S_PUSH " "
    S_ADD
    SH_GLOBALREF gl:ok
    I_STRING
    S_ADD
    S_PUSH " "
    S_ADD
    SH_GLOBAL_A_NUMOF gl:pixels
    I_STRING
    S_ADD
    S_PUSH " "
    S_ADD
    SH_GLOBALREF gl:pixels
    PUSH 0
    REF
    I_STRING
    S_ADD
    S_PUSH " "
    S_ADD
    SH_GLOBALREF gl:pixels
    SH_GLOBAL_A_NUMOF gl:pixels
    PUSH 1
    SUB
    REF
    I_STRING
    S_ADD
    CALLSYS 7
    S_POP
    RETURN

.function void whole
    PUSHGLOBALPAGE
    PUSH gl:ok
    SH_GLOBALREF gl:pixels
    CALLHLL hll:SystemService.CaptureScreen
    ASSIGN
    POP
    RETURN

.function void reduced
    PUSHGLOBALPAGE
    PUSH gl:ok
    SH_GLOBALREF gl:pixels
    PUSH 2
    CALLHLL hll:SystemService.CaptureScreenReduced
    ASSIGN
    POP
    RETURN

.function void main
    CALLFUNC fn:whole
    S_PUSH "first"
    CALLFUNC fn:report
    CALLFUNC fn:reduced
    S_PUSH "first-reduced"
    CALLFUNC fn:report
    CALLSYS 20
    CALLSYS 20
    CALLFUNC fn:reduced
    S_PUSH "later-reduced"
    CALLFUNC fn:report
    CALLFUNC fn:whole
    S_PUSH "later"
    CALLFUNC fn:report
    PUSH 0
    CALLSYS 0
loop:
    CALLSYS 20
    JUMP loop
.main main
)";

std::vector<long long> LongNumbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<long long> numbers;
    for (long long n = 0; in >> n;)
        numbers.push_back(n);
    return numbers;
}

TEST(CaptureWithoutDrawingGame, CapturesTheScreenWhateverLibrariesTheGameBinds) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    ASSERT_TRUE(game.WriteScript(kCaptureDeclarations));
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // The four boxes of the script (system.Exit ends without asking): no box
    // of a failed capture.
    const std::vector<std::string> boxes = result.Boxes();
    ASSERT_EQ(boxes.size(), 4u) << result.err;
    EXPECT_EQ(result.err.find("レンダーターゲット"), std::string::npos) << result.err;
    const struct {
        const char* label;
        long long count;
    } expected[] = {{"first", 1280 * 720},
                    {"first-reduced", 640 * 360},
                    {"later-reduced", 640 * 360},
                    {"later", 1280 * 720}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].label);
        const std::string label = std::string(expected[i].label) + " ";
        ASSERT_EQ(boxes[i].rfind(label, 0), 0u) << boxes[i];
        const std::vector<long long> values = LongNumbers(boxes[i].substr(label.size()));
        ASSERT_EQ(values.size(), 4u) << boxes[i];
        EXPECT_EQ(values[0], 1);  // the capture's answer
        EXPECT_EQ(values[1], expected[i].count);
        // Nothing drawn: the corners are black.
        EXPECT_EQ(values[2] & 0xFFFFFF, 0);
        EXPECT_EQ(values[3] & 0xFFFFFF, 0);
    }
}

}  // namespace
