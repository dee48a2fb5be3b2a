/*
 * Checks the ways of filling a CEXFile store: loading a compiled file, compiling a file, a folder
 * or a text in memory, and reloading. Each test gets its own store and temporary folder, writes
 * its files there, runs a fill and then queries by name. A fill starts from an empty store, treats
 * a missing source as success with nothing in it, and keeps what it had read when it fails.
 * Failures show up as recorded message boxes, whose text and order are compared. The last test
 * checks that source compiler and compiled reader agree on how deep tables may nest.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_list.h"
#include "data_files/exstore/analyse_ex.h"
#include "data_files/exstore/ex_compiler.h"
#include "data_files/exstore/ex_file.h"
#include "foundation/text/string_wrapper.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"
#include "testing/ex_compiled_writer.h"
#include "testing/temp_folder.h"

namespace {

using common::CStringWrapper;
using platform::text::SjisToUtf8;
using platform::text::Utf8ToSjis;

// The heading that separates the store's own message from the compiler's log within one box.
const char* const kLog = "\n========== ログ ==========\n";

// A store and a folder of its own for source and compiled files.
class ExStoreFill : public testing::Test {
protected:
    // If the folder cannot be made, the assertion returns before the store exists and m_ex stays
    // null.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_ex = new exfile::CEXFile();
    }
    // googletest runs this even after a fatal failure in SetUp, hence the null check. The store is
    // reference counted and is given back with Release, not deleted.
    void TearDown() override {
        if (m_ex)
            m_ex->Release();
    }

    // Writes a file (content given in UTF-8, stored as Shift-JIS); its system path.
    std::string Write(const std::string& name, const std::string& utf8) {
        EXPECT_TRUE(m_folder.Write(name, Utf8ToSjis(utf8)));
        return Path(name);
    }
    // Compiles the source with a new writer and saves the result. The writer takes the host path
    // of the file, while the returned system path is the form the store is given.
    std::string WriteCompiled(const std::string& name, const std::string& sourceUtf8) {
        testsupport::CEXCompiledWriter writer;
        EXPECT_TRUE(writer.AddSource(Utf8ToSjis(sourceUtf8)));
        EXPECT_TRUE(writer.Save(m_folder.Host(name)));
        return Path(name);
    }
    std::string Path(const std::string& name) const { return m_folder.System(name); }

    // Gives 0 for a name the store does not know, which the tests use to show that a definition is
    // gone.
    int H(const char* name) {
        CStringWrapper text(name);
        return m_ex->GetIndex(&text);
    }
    int IntOf(const char* name) { return m_ex->GetInt(H(name)); }

    testsupport::TempFolder m_folder{"exstore-fill"};
    exfile::CEXFile* m_ex = nullptr;
    platform::dialog::CBoxRecorder m_recorder;
};

// Fills the store first, because only then does an empty result prove that Load cleared it. A
// missing file, a folder and a null path all count as success and show no box.
TEST_F(ExStoreFill, LoadOfNothingGivesAnEmptyStore) {
    // The 5 is the length of the text in bytes, without the terminating NUL.
    ASSERT_TRUE(m_ex->CompileMemory("X = 1", 5));
    ASSERT_EQ(IntOf("X"), 1);
    EXPECT_TRUE(m_ex->Load(Path("none.ex").c_str()));
    EXPECT_EQ(H("X"), 0);
    EXPECT_FALSE(m_ex->IsValid(1));
    EXPECT_TRUE(m_ex->Load(m_folder.SystemFolder().c_str()));  // a folder
    EXPECT_TRUE(m_ex->Load(nullptr));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(ExStoreFill, LoadReadsACompiledFile) {
    const std::string path = WriteCompiled("code.ex", "X = 5 Y = [ 1, 2 ]");
    ASSERT_TRUE(m_ex->Load(path.c_str()));
    EXPECT_EQ(IntOf("X"), 5);
    EXPECT_EQ(m_ex->GetNumof(H("Y")), 2);
    // Reload reads the file again: what it holds now counts.
    WriteCompiled("code.ex", "X = 6");
    EXPECT_TRUE(m_ex->Reload());
    EXPECT_EQ(IntOf("X"), 6);
    EXPECT_EQ(H("Y"), 0);
}

TEST_F(ExStoreFill, DamagedFileShowsTheReaderAndTheStoreMessage) {
    // Five bytes are too few for a header, so the reader reports the header first and the store
    // then adds a box naming the file.
    const std::string path = Write("bad.ex", "short");
    EXPECT_FALSE(m_ex->Load(path.c_str()));
    EXPECT_EQ(
        m_recorder.RecordedTexts(),
        (std::vector<std::string>{"外部定義ファイル\nヘッダの読み込みに失敗しました。",
                                  "外部定義ファイル【" + SjisToUtf8(path) + "】の解析に失敗しました。"}));

    // What was read before the damage stays and answers.
    testsupport::CEXCompiledWriter writer;
    writer.AddRecord(1, testsupport::CEXCompiledWriter::CPayload().Text("Good").I32(3));
    // This record has a name but no value, so it fails after Good has been read.
    writer.AddRecord(1, testsupport::CEXCompiledWriter::CPayload().Text("Bad"));
    ASSERT_TRUE(writer.Save(m_folder.Host("partial.ex")));
    EXPECT_FALSE(m_ex->Load(Path("partial.ex").c_str()));
    EXPECT_EQ(IntOf("Good"), 3);
    // The failed record leaves no definition behind its name, and the store answers 0 as it does
    // for an unknown name.
    EXPECT_EQ(H("Bad"), 0);
}

// The extension decides what happens. The upper-case .TXTEX and plain .txt are compiled, while
// .inc is accepted without defining anything. A missing file also succeeds and leaves the store
// empty.
TEST_F(ExStoreFill, CompileFileByExtension) {
    EXPECT_TRUE(m_ex->CompileFile(Write("a.TXTEX", "X = 1").c_str()));
    EXPECT_EQ(IntOf("X"), 1);
    EXPECT_TRUE(m_ex->CompileFile(Write("b.txt", "Y = 2").c_str()));
    EXPECT_EQ(IntOf("Y"), 2);
    EXPECT_EQ(H("X"), 0);  // every fill clears the store first
    EXPECT_TRUE(m_ex->CompileFile(Write("c.inc", "Z = 3").c_str()));
    EXPECT_EQ(H("Z"), 0);
    EXPECT_EQ(H("Y"), 0);
    EXPECT_TRUE(m_ex->CompileFile(Path("missing.txtex").c_str()));
    EXPECT_FALSE(m_ex->IsValid(1));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// A failed compile shows a single box: the store's message, the log heading and then the
// compiler's lines. The log goes from the inner cause to the outer one.
TEST_F(ExStoreFill, CompileFailuresShowTheLog) {
    const std::string path = Write("bad.txtex", "X = 1\nY =");
    EXPECT_FALSE(m_ex->CompileFile(path.c_str()));
    ASSERT_EQ(m_recorder.RecordedTexts().size(), 1u);
    const std::string box = m_recorder.RecordedTexts()[0];
    const std::string head = "外部定義ファイル【" + SjisToUtf8(path) + "】の解析に失敗しました。" + kLog;
    EXPECT_EQ(box.substr(0, head.size()), head);
    EXPECT_EQ(box.substr(head.size()),
              "定義の右辺が不正です　【Line：2】【Name：#EOF】【Type：TOKEN_SYSTEM】\n"
              "定義の解析に失敗しました　【Line：2】【Name：=】【Type：TOKEN_EQUAL】\n");
    EXPECT_EQ(IntOf("X"), 1);  // not rolled back

    // Drops the first box so that the comparison below sees just the one from the memory compile.
    m_recorder.ClearRecorded();
    // Defining a name twice is an error in sources, whereas the compiled reader accepts it and
    // lets the first definition keep the name. Text from memory has no path, so the message puts a
    // fixed word in its place.
    const std::string memory = Utf8ToSjis("A = 1 A = 2");
    EXPECT_FALSE(m_ex->CompileMemory(memory.data(), static_cast<int>(memory.size())));
    EXPECT_EQ(m_recorder.RecordedTexts(),
              std::vector<std::string>{std::string("外部定義ファイル【バイナリ】の解析に失敗しました。") +
                                       kLog + "外部定義ファイルに重複がありました\n"});
}

// X is defined in a and again in b. The log names the failing file without its folder, and the
// name of the doubled definition goes to the debug output instead of the box.
TEST_F(ExStoreFill, CompileFolderFailsAtTheSecondDefinitionOfAName) {
    Write("src/a.txtex", "A = 1 X = 1");
    Write("src/b.txtex", "X = 2");
    Write("src/c.txtex", "C = 3");
    const std::string folder = Path("src");
    EXPECT_FALSE(m_ex->CompileFolder(folder.c_str()));
    EXPECT_EQ(m_recorder.RecordedTexts(),
              std::vector<std::string>{"外部定義ファイル【" + SjisToUtf8(folder) +
                                       "】の解析に失敗しました。" + kLog +
                                       "外部定義ファイルに重複がありました\n"
                                       "外部定義ファイル【b.txtex】の解析に失敗しました\n"});
    const std::vector<std::string> debug = m_recorder.RecordedDebugTexts();
    EXPECT_NE(std::find(debug.begin(), debug.end(), "外部定義に重複がありました【X】"), debug.end());
    // Definitions from the file before the failure remain, as with a single failed file.
    EXPECT_EQ(IntOf("A"), 1);
    EXPECT_EQ(H("C"), 0);  // the compile stopped at b
}

TEST_F(ExStoreFill, CompileFolderAddsEveryFileToOneStore) {
    // Needs the included file to be found beside the source: N is 5 there, so A becomes 5 * 2 =
    // 10.
    Write("src/a.txtex", "#include \"n.inc\"\nA = ( N * 2 )");
    Write("src/n.inc", "#define N = 5");
    Write("src/b.txt", "B = \"b\"");
    Write("src/notes.md", "not a source");
    Write("src/sub/c.txtex", "C = 1");
    EXPECT_TRUE(m_ex->CompileFolder(Path("src").c_str()));
    EXPECT_EQ(IntOf("A"), 10);
    // Type 3 is a string. After the reload below, the same name holds an int, which shows that the
    // old definition was replaced.
    EXPECT_EQ(m_ex->GetType(H("B")), 3);
    EXPECT_EQ(H("C"), 0);  // sub-folders are not compiled

    // Reload compiles the folder again.
    Write("src/b.txt", "B = 7");
    EXPECT_TRUE(m_ex->Reload());
    EXPECT_EQ(IntOf("B"), 7);

    // A folder that does not exist behaves like a missing file: success, no box and an empty
    // store.
    EXPECT_TRUE(m_ex->CompileFolder(Path("src/sub/none").c_str()));
    EXPECT_FALSE(m_ex->IsValid(1));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// Reload repeats the last fill from a path. Text compiled from memory leaves nothing to read
// again, so the call succeeds and X keeps its value.
TEST_F(ExStoreFill, ReloadWithoutASourceChangesNothing) {
    EXPECT_TRUE(m_ex->Reload());
    ASSERT_TRUE(m_ex->CompileMemory("X = 1", 5));
    EXPECT_TRUE(m_ex->Reload());
    EXPECT_EQ(IntOf("X"), 1);
    // A file compile is repeated.
    const std::string path = Write("a.txtex", "X = 2");
    ASSERT_TRUE(m_ex->CompileFile(path.c_str()));
    Write("a.txtex", "X = 3");
    EXPECT_TRUE(m_ex->Reload());
    EXPECT_EQ(IntOf("X"), 3);
}

// A table whose columns nest depth tables deep, with one row at every level.
std::string NestedTableSource(int depth) {
    // Builds format and data side by side, so that each opened column has its matching row. A
    // depth of 1 gives "T ( c ( int v ) ) { { 1 ; } ; }", and a depth of 0 gives a table with a
    // single int column.
    std::string format = "T ( ";
    std::string data = "{ ";
    for (int i = 0; i < depth; ++i) {
        format += "c ( ";
        data += "{ ";
    }
    format += "int v";
    data += "1 ; ";
    for (int i = 0; i < depth; ++i) {
        format += " )";
        data += "} ; ";
    }
    return format + " ) " + data + "}";
}

// Mended: formats nested beyond the limit fail the compile instead of
// recursing on without end; the compiled reader takes every depth the
// compiler gives.
TEST_F(ExStoreFill, SourceTableNestingIsLimited) {
    const std::string deepest = NestedTableSource(exfile::CAnalyseFile::kMaxFormatDepth);
    exfile::CDefineDataList list;
    exfile::CEXCompiler compiler;
    ASSERT_TRUE(compiler.CompileMemory(deepest, list.Factory())) << compiler.Log();
    testsupport::CEXCompiledWriter writer;
    ASSERT_TRUE(writer.AddDefinitions(list.Factory()));
    exfile::CDefineDataList loaded;
    // Ties two separate limits together: raising kMaxFormatDepth in the source parser beyond what
    // the compiled reader accepts would make this fail.
    EXPECT_TRUE(exfile::CAnalyseEX().Analyse(writer.Build(), loaded));
    EXPECT_EQ(loaded.Factory().Size(), list.Factory().Size());

    // One level more than the limit has to be refused with the message about a bad format
    // declaration.
    const std::string tooDeep = NestedTableSource(exfile::CAnalyseFile::kMaxFormatDepth + 1);
    EXPECT_FALSE(m_ex->CompileMemory(tooDeep.data(), static_cast<int>(tooDeep.size())));
    ASSERT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_NE(m_recorder.RecordedTexts()[0].find("フォーマットの宣言が不正です"), std::string::npos);

    // Far deeper sources fail the same way, without exhausting the stack.
    const std::string hostile = NestedTableSource(100000);
    EXPECT_FALSE(m_ex->CompileMemory(hostile.data(), static_cast<int>(hostile.size())));
}

}  // namespace
