/*
 * Starts the built veltorun program as a separate headless process and judges it from outside, by
 * exit status, the boxes it showed, its output streams and the files it left behind. A test
 * prepares a game folder through the fixture's m_game, writing settings, a script or a plugin
 * library as the case needs, then calls Run, which starts the program there and fails the test on
 * a timeout. What is left out of the folder matters as much as what is put in, since the start-up
 * failures are provoked by missing files. Preparation must be finished before Run, because the
 * program reads the folder when it starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "main_system/startup/dual_boot.h"
#include "testing/test_game.h"
#include "testing/vxb_writer.h"

namespace {

using testsupport::CTestGame;
using testsupport::ProgramResult;

// The program shows this box itself once a script's main has returned. Its presence tells a normal
// return from an exit call or a script error.
const char* kEndOfMain = "main関数の処理が終わりました";

// A script that shows a box, then lets main return.
const char* kMainReturns = R"(
.function void main
    S_PUSH "hello"
    CALLSYS 7
    RETURN
.main main
)";

// The loop after the exit call keeps main from returning. If the call came back, the script would
// spin until the run timed out, so it could not pass by falling through to the end of main.
const char* kCallsExit = R"(
.function void main
    PUSH 0
    CALLSYS 0
loop:
    CALLSYS 20
    JUMP loop
.main main
)";

// The program answers system call 99 with an error box naming the number. The text measuring
// script below uses the same call to signal a wrong width.
const char* kFails = R"(
.function void main
    CALLSYS 99
    RETURN
.main main
)";

// The sprite engine's script library is bound in the program: a half-width
// character at size 32 measures 16, else the script fails with its error box.
const char* kMeasuresText = R"(
.hll ChipmunkSpriteEngine int UpdateView
.hll ChipmunkSpriteEngine void SetFontType int
.hll ChipmunkSpriteEngine void SetFontSize int
.hll ChipmunkSpriteEngine void SetFontColor int int int
.hll ChipmunkSpriteEngine void SetBoldWeight float
.hll ChipmunkSpriteEngine void SetEdgeWeight float
.hll ChipmunkSpriteEngine void SetEdgeColor int int int
.hll ChipmunkSpriteEngine int GetTextWidth string ref:int
.global int width
.function void main
    PUSH 32
    CALLHLL hll:ChipmunkSpriteEngine.SetFontSize
    S_PUSH "A"
    PUSHGLOBALPAGE
    PUSH gl:width
    CALLHLL hll:ChipmunkSpriteEngine.GetTextWidth
    POP
    PUSHGLOBALPAGE
    PUSH gl:width
    REF
    PUSH 16
    EQ
    IFNZ measured
    CALLSYS 99
measured:
    RETURN
.main main
)";

// First run: no save yet, so it writes one and resets; the run after the
// reset finds the save, says so and returns.
const char* kResetsOnce = R"(
.global int saved
.function void main
    S_PUSH "reset.sav"
    CALLSYS 16
    IFNZ second
    S_PUSH "key"
    S_PUSH "reset.sav"
    PUSHGLOBALPAGE
    PUSH gl:saved
    CALLSYS 8
    POP
    CALLSYS 5
loop:
    CALLSYS 20
    JUMP loop
second:
    S_PUSH "found the save"
    CALLSYS 7
    RETURN
.main main
)";

// Googletest builds a new fixture object for each test, so settings, scripts and saves from one
// test are not seen by the next.
class ProgramTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no program is started on a
    // game folder that could not be set up.
    void SetUp() override { ASSERT_TRUE(m_game.Ok()); }

    // Starts the program with the game folder as its current folder, so a call without arguments
    // means the game is found there and relative arguments count from there. The extra variables
    // are taken by value because merge moves entries out of them.
    ProgramResult Run(const std::vector<std::string>& arguments = {},
                      std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> environment = m_game.Environment();
        // merge keeps entries that are already present: a name that m_game.Environment() sets wins
        // over the same name in extra. Extra variables can add to the test environment but not
        // redirect it.
        environment.merge(extra);
        // Assigned after the merge, so extra cannot switch headless mode off.
        environment["VELTORUN_HEADLESS"] = "1";
        ProgramResult result = testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), arguments,
                                                           m_game.GameHost(), environment);
        // An EXPECT, since googletest's ASSERT macros need a function returning void. The result
        // still reaches the caller, whose own checks then run as well.
        EXPECT_FALSE(result.timedOut) << result.err;
        return result;
    }
    bool SavedSettings(const CTestGame& game) const {
        return std::filesystem::exists(game.SaveDataHost("WindowSetting.sav")) &&
               std::filesystem::exists(game.SaveDataHost("Volume.sav"));
    }

    CTestGame m_game;
};

// The sample waits for its player: a scripted click on its "quit" part (the
// desktop module's frame events) ends it through system.Exit.
TEST_F(ProgramTest, SampleGameEndsThroughItsQuitPartWithItsSettingsWritten) {
    // Made absolute because the program starts in another folder, where a path relative to the
    // test's own would point elsewhere.
    const std::string sample =
        std::filesystem::absolute(testsupport::BuiltProgram("../samples/first")).string();
    ASSERT_TRUE(std::filesystem::exists(sample + "/first.vxb"));
    // The number before each event is a frame: focus after frame 1, cursor onto the part after 10,
    // button down after 12 and up after 14. The gaps let the game see the cursor arrive before the
    // press, and the press before the release.
    const std::map<std::string, std::string> quit = {
        {"VELTORUN_FRAME_EVENTS", "1 focus; 10 move 600 550; 12 down 600 550; 14 up 600 550"}};
    // Given as the first argument, from an unrelated folder.
    const ProgramResult result = Run({sample}, quit);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.Boxes().empty()) << result.err;
    const std::string saveData = m_game.Root().Host("home/Documents/Marovek/VeltoRun First Sample/SaveData/");
    EXPECT_TRUE(std::filesystem::exists(saveData + "WindowSetting.sav")) << result.err;
    EXPECT_TRUE(std::filesystem::exists(saveData + "Volume.sav"));

    // Started inside the game folder, without arguments.
    std::map<std::string, std::string> environment = m_game.Environment();
    // Run is bypassed because it would start in m_game's folder. The headless setting it normally
    // adds must therefore be given here.
    environment["VELTORUN_HEADLESS"] = "1";
    // quit is const, so its entries are copied with insert; merge would need to take them out of
    // it.
    environment.insert(quit.begin(), quit.end());
    const ProgramResult inside =
        testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {}, sample, environment);
    EXPECT_FALSE(inside.timedOut);
    EXPECT_EQ(inside.exitCode, 0) << inside.err;
    EXPECT_TRUE(inside.Boxes().empty()) << inside.err;
}

// One script and the way its run must end. All the cases share status 0 and saved settings, the
// script error included; they differ in the last box.
struct EndCase {
    const char* name;
    const char* script;
    const char* lastBox;  // null: no box at all
};

class ProgramEndTest : public ProgramTest, public testing::WithParamInterface<EndCase> {};

// Written settings and script are the whole game. For kMainReturns the boxes are "hello" and then
// kEndOfMain, and the last one is compared; for kCallsExit the list must be empty, which shows
// that main did not return.
TEST_P(ProgramEndTest, EndsWithZeroAndSavesSettings) {
    const EndCase& c = GetParam();
    m_game.WriteSettings();
    ASSERT_TRUE(m_game.WriteScript(c.script));
    const ProgramResult result = Run();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    if (c.lastBox) {
        // Fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(result.Boxes().empty()) << result.err;
        // A substring search, so an error box may hold more text around the expected message.
        EXPECT_NE(result.Boxes().back().find(c.lastBox), std::string::npos) << result.err;
    } else {
        EXPECT_TRUE(result.Boxes().empty()) << result.err;
    }
    EXPECT_TRUE(SavedSettings(m_game)) << result.err;
}

// The lambda turns the name field into the last part of the test's name, as in
// Scripts/ProgramEndTest.EndsWithZeroAndSavesSettings/SystemExit. Googletest accepts just letters,
// digits and underscores there, and names must be unique.
INSTANTIATE_TEST_SUITE_P(Scripts, ProgramEndTest,
                         testing::Values(EndCase{"MainReturns", kMainReturns, kEndOfMain},
                                         EndCase{"SystemExit", kCallsExit, nullptr},
                                         EndCase{"ScriptError", kFails, "番号99は実装されてません"},
                                         EndCase{"SpriteLibraryMeasures", kMeasuresText, kEndOfMain}),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// One process runs the script twice. The first round shows no box, writes reset.sav and asks for
// the reset; the second finds the file and returns. The script saves before it resets, otherwise
// the second round would find nothing and reset again.
TEST_F(ProgramTest, ResetRebuildsAndRunsTheScriptAgain) {
    // The name in LoadDLL matches the library installed as DLL/Record.so, whose log shows how
    // often the system was built.
    m_game.WriteSettings("LoadDLL = { \"Record\" }\n");
    ASSERT_TRUE(m_game.InstallPlugin("RecordPlugin.so", "DLL/Record.so"));
    ASSERT_TRUE(m_game.WriteScript(kResetsOnce));
    const std::string log = m_game.Root().Host("plugin.log");
    const ProgramResult result = Run({}, {{"VELTORUN_TEST_PLUGIN_LOG", log}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto boxes = result.Boxes();
    // Two boxes, both from the second round. A box left by the first round, or an end-of-main box
    // at the reset, would change the count.
    ASSERT_EQ(boxes.size(), 2u) << result.err;
    EXPECT_EQ(boxes[0], "found the save");
    EXPECT_EQ(boxes[1], kEndOfMain);
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);  // a supplier for each creation round
    // The same line is expected from both rounds, so the plugin must find the main system and the
    // compressor again after the rebuild.
    EXPECT_NE(lines[0].find("mainsystem 1 compressor 1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("mainsystem 1 compressor 1"), std::string::npos) << lines[1];
}

// ---- failed start-ups ----

struct FailCase {
    const char* name;
    // Null skips WriteSettings altogether, while an empty string still calls it. MissingScript
    // uses the empty string to get past the settings and fail at the script.
    const char* settings;  // null: no settings file
    bool script;
    const char* box;  // a box the failure shows, or null
};

class ProgramFailTest : public ProgramTest, public testing::WithParamInterface<FailCase> {};

TEST_P(ProgramFailTest, ExitsNonZeroWithoutHanging) {
    const FailCase& c = GetParam();
    if (c.settings)
        m_game.WriteSettings(c.settings);
    if (c.script) {
        ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    }
    const ProgramResult result = Run();
    EXPECT_NE(result.exitCode, 0) << result.err;
    // A failed start may show several boxes, so the expected text is accepted in whichever of them
    // holds it.
    bool found = false;
    for (const std::string& box : result.Boxes())
        found = found || box.find(c.box) != std::string::npos;
    EXPECT_TRUE(found) << result.err;
}

// The cases fail at successive needs of a start: the settings file is absent, it does not parse,
// the script is absent, a listed plugin is absent. Apart from the one thing under test, a case
// supplies what the start requires.
INSTANTIATE_TEST_SUITE_P(
    Startups, ProgramFailTest,
    testing::Values(FailCase{"NoSettings", nullptr, true, "VeltoStart.ini 】の読み込みに失敗しました"},
                    FailCase{"BrokenSettings", "GameName = \"unterminated\n", true, "解析エラー"},
                    FailCase{"MissingScript", "", false, "VMの初期化に失敗しました"},
                    FailCase{"MissingPlugin", "LoadDLL = { \"Absent\" }\n", true,
                             "DLL【 Absent 】の読み込みに失敗しました"}),
    [](const testing::TestParamInfo<FailCase>& info) { return info.param.name; });

TEST_F(ProgramTest, SecondInstanceIsRefused) {
    m_game.WriteSettings();
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    // The test process itself plays the first instance, so it needs the same environment as the
    // program for both to meet at the same lock. Declared before first, it is also restored after
    // first has been destroyed.
    testsupport::CScopedEnvironment environment(m_game.Environment());
    kolm0::CDualBoot first;
    ASSERT_TRUE(first.Create(m_game.BootName()));
    const ProgramResult result = Run();
    EXPECT_NE(result.exitCode, 0);
    ASSERT_EQ(result.Boxes().size(), 1u) << result.err;
    // The doubled backslash stands for two characters, a backslash and an n: the box's line break
    // appears escaped in the result.
    EXPECT_EQ(result.Boxes()[0], "『" + m_game.GameName() + "』は、\\n既に起動しています");
    // The refusal comes before settings are written, so the second instance leaves no window
    // settings behind.
    EXPECT_FALSE(std::filesystem::exists(m_game.SaveDataHost("WindowSetting.sav")));
}

// ---- the patch library ----

TEST_F(ProgramTest, PatchTakesOverAGameFolderAndItsResultIsTheStatus) {
    // Settings are required even though the patch takes over, since a folder without them does not
    // get its patch loaded. No script is written: the patch has to step in before one is needed.
    m_game.WriteSettings();
    ASSERT_TRUE(m_game.InstallPlugin("VeltoRunPatch.so", "VeltoRunPatch.so"));
    const std::string log = m_game.Root().Host("patch.log");
    // The plugin is told through its environment to return 7, a status distinct from the 0 and 1
    // the program ends with in other tests, so it can be recognised as the patch's own.
    const ProgramResult result =
        Run({"-D=plugins"}, {{"VELTORUN_TEST_PLUGIN_LOG", log}, {"VELTORUN_TEST_PATCH_RESULT", "7"}});
    EXPECT_EQ(result.exitCode, 7) << result.err;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "patch [-D=plugins]");
    // Nothing of the main system ran: no lock, no settings.
    EXPECT_FALSE(std::filesystem::exists(m_game.Root().Host("run/veltorun")));
    EXPECT_FALSE(std::filesystem::exists(m_game.SaveDataHost()));
}

TEST_F(ProgramTest, PatchIsNotLoadedFromAFolderWithoutSettings) {
    ASSERT_TRUE(m_game.InstallPlugin("VeltoRunPatch.so", "VeltoRunPatch.so"));
    const std::string log = m_game.Root().Host("patch.log");
    const ProgramResult result = Run({}, {{"VELTORUN_TEST_PLUGIN_LOG", log}});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, 7);
    // The patch writes this log when it runs, as the test above shows, so its absence means that
    // the library was not called.
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(ProgramTest, FoldersNamedLikeTheFilesCountForNothing) {
    // A folder "VeltoRunPatch.so" is no patch.
    m_game.WriteSettings();
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    // The folder has the exact name of the patch library. The program must pass over it and run
    // the script to its normal end.
    std::filesystem::create_directories(m_game.GameHost("VeltoRunPatch.so"));
    const ProgramResult result = Run();
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // A folder "VeltoStart.ini" is no settings file.
    CTestGame other;
    // A second game without WriteSettings, so the folder is the sole thing bearing the settings
    // file's name. Accepting it by existence alone would get past the missing settings.
    std::filesystem::create_directories(other.GameHost("VeltoStart.ini"));
    std::map<std::string, std::string> environment = other.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    const ProgramResult none =
        testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {}, other.GameHost(), environment);
    EXPECT_NE(none.exitCode, 0);
    EXPECT_FALSE(none.timedOut);
}

// Debug mode: all five developer tools register, so no box names a missing
// one, and the game runs on to its end.
TEST_F(ProgramTest, DebugModeWithoutToolsRunsOn) {
    m_game.WriteSettings();
    ASSERT_TRUE(m_game.WriteScript(std::string(".keyc 42\n") + kMainReturns));
    // The debug file's head is built with the same 42 that the script declares in .keyc; change
    // both together.
    const auto head = testsupport::BuildDebugInfoHead(42);
    // The temporary stream is closed at the end of this statement, so the data is in the file
    // before the program starts.
    std::ofstream(m_game.GameHost("game.DebugA"), std::ios::binary)
        .write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const ProgramResult result = Run();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The whole list is compared, so one additional box, wherever it appears, fails the test.
    EXPECT_EQ(result.Boxes(), (std::vector<std::string>{"hello", kEndOfMain})) << result.err;
}

}  // namespace

// ---- start-up errors as the player meets them: the folder named as given,
// the usage line ----

namespace {

// Help and argument errors print this line on the error stream and are compared in full, so a
// change to the program's options must be repeated here.
const char* kUsageLine = "usage: veltorun [GAME_FOLDER] [-D=PLUGIN_FOLDER] [-H=WINDOW] [-P=PROCESS_ID]";

TEST_F(ProgramTest, AGameFolderThatDoesNotExistIsNamedAsGiven) {
    const std::string missing = m_game.Root().Host("no-such-game");
    const ProgramResult result = Run({missing});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    ASSERT_EQ(result.Boxes().size(), 1u) << result.err;
    EXPECT_EQ(result.Boxes()[0], "【 " + missing + "/VeltoStart.ini 】の読み込みに失敗しました");
    EXPECT_EQ(result.out, "");
}

// As given: relative to where the program starts, with a trailing slash or
// without; the executable's folder is not looked at when a folder was given.
TEST_F(ProgramTest, AGameFolderWithoutSettingsIsNamedAsGiven) {
    // Created inside the game folder because Run starts the program there, which makes "empty" a
    // valid relative argument.
    std::filesystem::create_directories(m_game.GameHost("empty"));
    for (const std::string given : {"empty", "empty/"}) {
        const ProgramResult result = Run({given});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        ASSERT_EQ(result.Boxes().size(), 1u) << result.err;
        // Both spellings give the same text: "empty/" must not lead to a double slash before the
        // file name.
        EXPECT_EQ(result.Boxes()[0], "【 empty/VeltoStart.ini 】の読み込みに失敗しました");
    }
}

// Without a folder, the current one is named as the host writes it.
TEST_F(ProgramTest, WithoutAGameFolderTheCurrentFolderIsNamedAsTheHostWritesIt) {
    const ProgramResult result = Run();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    ASSERT_EQ(result.Boxes().size(), 1u) << result.err;
    // canonical resolves symbolic links, which matters where the test folder is reached through
    // one: the program reports the resolved path of its current folder.
    EXPECT_EQ(result.Boxes()[0], "【 " + std::filesystem::canonical(m_game.GameHost()).string() +
                                     "/VeltoStart.ini 】の読み込みに失敗しました");
}

// A game whose script is missing shows its boxes and ends with status 1,
// its settings written, without asking whether to end.
TEST_F(ProgramTest, AFailedStartUpEndsWithItsBoxesAndNoQuestion) {
    m_game.WriteSettings();
    const ProgramResult result = Run();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_FALSE(result.Boxes().empty()) << result.err;
    for (const std::string& box : result.Boxes())
        EXPECT_EQ(box.find("ゲームを終了しますか"), std::string::npos) << box;
    EXPECT_TRUE(SavedSettings(m_game)) << result.err;
}

TEST_F(ProgramTest, HelpPrintsOneUsageLine) {
    for (const char* help : {"--help", "-h"}) {
        const ProgramResult result = Run({help});
        EXPECT_EQ(result.exitCode, 0) << help;
        // Help goes to the error stream although the status is 0, so standard output stays empty.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string(kUsageLine) + "\n") << help;
    }
}

// A wrong argument: the usage line, naming it, and status 1; nothing starts.
TEST_F(ProgramTest, AWrongArgumentPrintsTheUsageLineAndFails) {
    m_game.WriteSettings();
    ASSERT_TRUE(m_game.WriteScript(kMainReturns));
    // The wrong argument stands last in each list, which lets arguments.back() name it below. The
    // cases are an unknown option alone, one after a valid folder, a second folder, and -d in
    // lower case, which is not taken for -D.
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"}, {m_game.GameHost(), "--frobnicate"}, {m_game.GameHost(), "extra"}, {"-d=plugins"}};
    for (const std::vector<std::string>& arguments : cases) {
        const ProgramResult result = Run(arguments);
        const std::string wrong = arguments.back();
        EXPECT_EQ(result.exitCode, 1) << wrong;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "veltorun: \"" + wrong + "\" is no option; " + kUsageLine + "\n") << wrong;
        // The game is complete and would run if the argument were ignored. A missing save folder
        // shows that the arguments are checked before the start-up touches the disk there.
        EXPECT_FALSE(std::filesystem::exists(m_game.SaveDataHost())) << wrong;
    }
}

}  // namespace
