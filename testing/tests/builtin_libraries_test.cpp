// The built-in script libraries as a game's script sees them: the real
// script-runner runs an assembled script in a game folder that holds a
// compiled main EX file and a QPK archive, and prints what the script read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "data_files/ex/define_data_list.h"
#include "data_files/exstore/ex_compiler.h"
#include "platform/text/sjis.h"
#include "testing/ex_compiled_writer.h"
#include "testing/test_game.h"
#include "testing/qpk_writer.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace {

// Library functions are numbered by their place in the script's records, so
// each library lists its functions in order up to the last one used.
const char* const kBuiltinScript = R"(
.hll MainEXFile int Reload
.hll MainEXFile int GetIndex string
.hll MainEXFile int GetArrayElementIndex int int
.hll MainEXFile int GetTableCellIndex int int int
.hll MainEXFile int GetTableCellIndexByIntKey int int string
.hll MainEXFile int GetTableCellIndexByStringKey int string string
.hll MainEXFile int GetTableCellIndexByColumnName int int string
.hll MainEXFile int GetTableRowNumof int
.hll MainEXFile int GetNumof int
.hll MainEXFile int GetType int
.hll MainEXFile int GetArrayElementType int int
.hll MainEXFile int GetTableCellType int int int
.hll MainEXFile int GetTableCellTypeByIntKey int int string
.hll MainEXFile int GetTableCellTypeByStringKey int string string
.hll MainEXFile int GetTableCellTypeByColumnName int int string
.hll MainEXFile int IsValid int
.hll MainEXFile int IsValidArrayIndex int int
.hll MainEXFile int IsValidTableCell int int int
.hll MainEXFile int IsValidTableCellByIntKey int int string
.hll MainEXFile int IsValidTableCellByStringKey int string string
.hll MainEXFile int IsValidTableCellByColumnName int int string
.hll MainEXFile int GetInt int ref:int
.hll MainEXFile int GetFloat int ref:float
.hll MainEXFile int GetString int ref:string
.hll QPKFactory int Exists string
.hll QPKFactory int Open int string
.hll QPKFactory int GetNumof int
.hll QPKFactory void GetName int int ref:string
.hll QPKFactory int ListContaining int string
.hll QPKFactory int ListStartingWith int string
.hll QPKFactory int ListEndingWith int string
.hll QPKFactory int GetListNumof int
.hll QPKFactory void GetListName int int ref:string

.global int gotScore
.global int score
.global int gotTitle
.global string title
.global int archive
.global int opened
.global int entries
.global int hits
.global string hit
.global string first
.global int misses

.function void main
    ; gotScore = GetInt(GetIndex("Score"), score)
    PUSHGLOBALPAGE
    PUSH gl:gotScore
    S_PUSH "Score"
    CALLHLL hll:MainEXFile.GetIndex
    PUSHGLOBALPAGE
    PUSH gl:score
    CALLHLL hll:MainEXFile.GetInt
    ASSIGN
    POP
    ; gotTitle = GetString(GetIndex("Title"), title)
    PUSHGLOBALPAGE
    PUSH gl:gotTitle
    S_PUSH "Title"
    CALLHLL hll:MainEXFile.GetIndex
    SH_GLOBALREF gl:title
    CALLHLL hll:MainEXFile.GetString
    ASSIGN
    POP
    ; The archive Data/Pack.qpk of the game folder, named in another case.
    PUSHGLOBALPAGE
    PUSH gl:archive
    S_PUSH "data/pack"
    CALLHLL hll:QPKFactory.Exists
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:opened
    PUSH 7
    S_PUSH "data/pack"
    CALLHLL hll:QPKFactory.Open
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:entries
    PUSH 7
    CALLHLL hll:QPKFactory.GetNumof
    ASSIGN
    POP
    ; The entry bg/title.qnt, looked up by another spelling of its name.
    PUSHGLOBALPAGE
    PUSH gl:hits
    PUSH 7
    S_PUSH "BG/Title.png"
    CALLHLL hll:QPKFactory.ListEndingWith
    ASSIGN
    POP
    PUSH 7
    PUSH 0
    SH_GLOBALREF gl:hit
    CALLHLL hll:QPKFactory.GetListName
    PUSH 7
    PUSH 0
    SH_GLOBALREF gl:first
    CALLHLL hll:QPKFactory.GetName
    PUSHGLOBALPAGE
    PUSH gl:misses
    PUSH 7
    S_PUSH "nothere"
    CALLHLL hll:QPKFactory.ListContaining
    ASSIGN
    POP
    RETURN
.main main
)";

// The values the script should read back by name. WriteMainEX turns the text into Shift-JIS before
// compiling, while the expected output shows the title in UTF-8 again.
const char* const kMainEX = R"(Score = 1234
Title = "題名"
)";

// Expected on standard error once the script's main has finished; the tests use it to tell a
// completed run from one that stopped during start-up.
const char* const kMainEnded = "[box] main関数の処理が終わりました\n";

std::string RunnerPath() {
    return testsupport::BuiltProgram("script-runner");
}

// A missing file reads as empty text, so a run that never created its output files shows up in the
// expectations rather than here.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The status stays -1 unless the command exited normally.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A work folder whose sub-folder "game" is the game folder; the runner is
// started in the work folder with the script's relative path, so everything
// the script reads resolves only if the game folder became the base folder.
class BuiltinLibraries : public testing::Test {
protected:
    // A failed ASSERT here makes the test body be skipped, but TearDown still runs. Only the
    // script is put in place; each test adds the EX file and the archive itself if it needs them.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "builtin-libraries-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so afterwards `pattern` holds
        // the name of the folder made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_work = pattern;
        m_game = m_work / "game";
        // Creates "game" on the way, and Data even for the test that has no archive.
        std::filesystem::create_directories(m_game / "Data");

        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        ASSERT_TRUE(assembler.Assemble(kBuiltinScript, image, error)) << error;
        ASSERT_TRUE(testsupport::CVxbWriter::Save(image, (m_game / "game.vxb").string()));
    }
    void TearDown() override {
        // Taking an error code keeps a failed clean-up from throwing out of TearDown.
        std::error_code error;
        std::filesystem::remove_all(m_work, error);
    }

    // The compiled main EX file the runner looks for: the script's name with ".ex".
    void WriteMainEX(testsupport::CEXCompiledWriter& writer, const std::string& utf8Source) {
        // The source is compiled into the list's definitions, which the writer then stores. The
        // writer comes from the caller so that a test can change its layout beforehand. A failed
        // ASSERT leaves only this helper: the failure is recorded, but the test goes on.
        exfile::CDefineDataList list;
        exfile::CEXCompiler compiler;
        ASSERT_TRUE(compiler.CompileMemory(platform::text::Utf8ToSjis(utf8Source), list.Factory()));
        ASSERT_TRUE(writer.AddDefinitions(list.Factory()));
        ASSERT_TRUE(writer.Save((m_game / "game.ex").string()));
    }

    // The title is added before the back picture, yet the script is expected to read bg\back as
    // entry 0, so entry numbers do not follow the order of these calls.
    void WriteArchive() {
        testsupport::CQPKWriter writer;
        writer.Add("bg/title.qnt", std::string("TITLE"));
        writer.Add("bg/back.qnt", std::string("BACK"));
        writer.Add("se/click.ogg", std::string("CLICK"));
        ASSERT_TRUE(writer.Save((m_game / "Data" / "Pack.qpk").string()));
    }

    RunResult Run() {
        const std::filesystem::path out = m_work / "out.txt";
        const std::filesystem::path err = m_work / "err.txt";
        // The quotes keep a path with spaces in one piece. The && starts the runner only if the
        // folder change worked, and the change affects just the shell, not the test program.
        std::string command = "cd '";
        command.append(m_work.string())
            .append("' && '")
            .append(RunnerPath())
            .append("' game/game.vxb >'")
            .append(out.string())
            .append("' 2>'")
            .append(err.string())
            .append("'");
        RunResult result;
        const int status = std::system(command.c_str());
        // std::system returns a wait status rather than the exit code, so it has to be decoded: an
        // exit code of 1 arrives as 256 on Linux.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadText(out);
        result.err = ReadText(err);
        return result;
    }

    std::filesystem::path m_work;
    std::filesystem::path m_game;
};

TEST_F(BuiltinLibraries, ScriptReadsTheMainEXFileAndAnArchiveOfItsGameFolder) {
    testsupport::CEXCompiledWriter writer;
    WriteMainEX(writer, kMainEX);
    // Both files must be in place before Run, since the runner reads them while it starts and
    // executes the script.
    WriteArchive();
    const RunResult result = Run();
    EXPECT_EQ(result.status, 0) << result.err;
    // Compares the whole error output, so an additional message of any kind fails the test.
    EXPECT_EQ(result.err, kMainEnded);
    // The score is the 1234 of kMainEX, and the three entries are those WriteArchive adds.
    // "BG/Title.png" has one hit, bg/title.qnt, so letter case and extension do not count in the
    // lookup. Names come back with a backslash and without their extension.
    for (const char* line : {
             "[global] gotScore = 1\n",
             "[global] score = 1234\n",
             "[global] gotTitle = 1\n",
             "[global] title = \"題名\"\n",
             "[global] archive = 1\n",
             "[global] opened = 1\n",
             "[global] entries = 3\n",
             "[global] hits = 1\n",
             "[global] hit = \"bg\\title\"\n",
             "[global] first = \"bg\\back\"\n",
             "[global] misses = 0\n",
         }) {
        // Each line is looked for on its own, so the order of the globals does not matter. The
        // prefix keeps "score" from matching inside "gotScore", and the line break keeps 1234 from
        // matching a longer number.
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
    }
}

// Neither the EX file nor the archive is written, so lookups and opening answer 0, and the
// variables passed by reference keep their empty values.
TEST_F(BuiltinLibraries, AGameFolderWithoutThemStillRunsAndFindsNothing) {
    const RunResult result = Run();
    EXPECT_EQ(result.status, 0) << result.err;
    // Searches instead of comparing the whole text, so other messages are allowed here; the next
    // check rules out the external-definition box that a damaged EX file brings up.
    EXPECT_NE(result.err.find(kMainEnded), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("[box] 外部定義"), std::string::npos) << result.err;
    for (const char* line : {
             "[global] gotScore = 0\n",
             "[global] score = 0\n",
             "[global] gotTitle = 0\n",
             "[global] title = \"\"\n",
             "[global] archive = 0\n",
             "[global] opened = 0\n",
             "[global] entries = 0\n",
             "[global] hits = 0\n",
             "[global] hit = \"\"\n",
         }) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
    }
}

TEST_F(BuiltinLibraries, ADamagedMainEXFileStopsStartUp) {
    testsupport::CEXCompiledWriter writer;
    // Has to be set before WriteMainEX, which saves the file; the definitions themselves are
    // compiled as usual, so the magic is the one difference from the good file.
    writer.GetLayout().magic = "BAD!";
    WriteMainEX(writer, kMainEX);
    const RunResult result = Run();
    EXPECT_EQ(result.status, 1);
    // Inside the raw string \n is a backslash and a letter: the runner is expected to print the
    // box's line breaks that way, which keeps the box on one line. The ordinary literal after it
    // is the real line end.
    EXPECT_NE(
        result.err.find(
            R"([box] 外部定義ファイルの解析に失敗しました。\n詳細はIDEに出力します。\nIDEから起動してください。)"
            "\n"),
        std::string::npos)
        << result.err;
    // With no globals printed and no end-of-main message, the runner must have stopped before the
    // script could finish.
    EXPECT_EQ(result.out.find("[global]"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(kMainEnded), std::string::npos) << result.err;
}

}  // namespace
