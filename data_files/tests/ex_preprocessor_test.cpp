/*
 * Checks the passes that run on the token list before parsing: include expansion, the numeral
 * check and the replacement of defined names. The include tests write Shift-JIS files into a
 * temporary folder through the ExIncludes fixture and collect the reports in its log, while the
 * PassCase tests tokenise a string in memory. Tokens are compared as text with their line numbers,
 * which shows both what a pass replaced and that positions stay those of the file a token came
 * from.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/token_list.h"
#include "data_files/tests/ex_test_support.h"
#include "platform/text/sjis.h"
#include "testing/temp_folder.h"

namespace {

using exfile::CTokenList;
using extest::Lines;
using platform::text::SjisToUtf8;
using platform::text::Utf8ToSjis;

// "text@line" of every token.
std::string Texts(const CTokenList& list) {
    // A string token prints without quotes, so the name N and the string "N" look the same here
    // and are told apart by their place in the sequence.
    std::string out;
    for (const exfile::CToken& token : list.Tokens()) {
        if (!out.empty())
            out += ' ';
        out += SjisToUtf8(token.Text()) + "@" + std::to_string(token.Line());
    }
    return out;
}

// Sources are written as Shift-JIS into a folder of their own.
class ExIncludes : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    void Write(const std::string& name, const std::string& utf8) {
        // A fatal failure returns from Write only, and the calling test goes on. The contents are
        // converted to Shift-JIS, the file name is passed on unchanged.
        ASSERT_TRUE(m_folder.Write(name, Utf8ToSjis(utf8)));
    }
    // Loads main.txtex and expands its includes.
    bool Expand(CTokenList& list) {
        // Starts empty for each call, so files included by an earlier expansion cannot count as
        // recursive.
        std::vector<std::string> included;
        // EXPECT rather than ASSERT, because fatal assertions need a function that returns void.
        // Expansion is still tried after a failed load.
        EXPECT_TRUE(list.Load(m_folder.System("main.txtex")));
        return list.ExpandIncludes(included);
    }

    testsupport::TempFolder m_folder{"ex_inc"};
    // The token lists receive the address of this string, so as a member it outlives the lists
    // that the tests create locally.
    std::string m_log;
};

TEST_F(ExIncludes, InsertsTokensWithTheirOwnLines) {
    Write("main.txtex", "#include \"common.txt\"\nX = N");
    Write("common.inc", "\n#define N = 5");
    CTokenList list(&m_log);
    ASSERT_TRUE(Expand(list));
    // The included tokens go in right after the file name and keep their own lines: common.inc
    // starts with an empty line, so its #define is at 2. The directive and the inner #EOF stay in
    // the list, and the parser has to pass over both.
    EXPECT_EQ(Texts(list), "#include@1 common.txt@1 #define@2 N@2 =@2 5@2 #EOF@2 X@2 =@2 N@2 #EOF@2");
    ASSERT_TRUE(list.CheckNumerals());
    ASSERT_TRUE(list.ApplyDefines());
    exfile::CDefineDataFactory factory;
    ASSERT_TRUE(exfile::CAnalyseFile(&m_log).Parse(list, factory));
    // Fatal, because the next line dereferences the result of the lookup.
    ASSERT_NE(factory.Lookup("X"), 0);
    EXPECT_EQ(factory.Get(factory.Lookup("X"))->GetInt(), 5);
    EXPECT_EQ(m_log, "");
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct IncludeErrorCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // main.txtex first
    std::vector<const char*> expectedLog;                    // "*" matches any line
};

// ExIncludes is a plain fixture, so the parameter is added through WithParamInterface instead of
// TestWithParam, which would bring in a second testing::Test base.
class ExIncludeErrors : public ExIncludes, public testing::WithParamInterface<IncludeErrorCase> {};

TEST_P(ExIncludeErrors, ReportAndFail) {
    for (const auto& [name, text] : GetParam().files)
        Write(name, text);
    CTokenList list(&m_log);
    EXPECT_FALSE(Expand(list));
    const std::vector<std::string> lines = Lines(m_log);
    // Has to be fatal, since the loop uses one index for both vectors.
    ASSERT_EQ(lines.size(), GetParam().expectedLog.size()) << SjisToUtf8(m_log);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::string(GetParam().expectedLog[i]) != "*") {
            EXPECT_EQ(lines[i], GetParam().expectedLog[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExIncludeErrorsCases, ExIncludeErrors,
    testing::Values(
        IncludeErrorCase{
            "NotAString",
            {{"main.txtex", "X = 1\n#include"}},
            {"#includの次は 必ず文字列を記述してください　【Line：2】【Name：#EOF】【Type：TOKEN_SYSTEM】"}},
        IncludeErrorCase{
            "Missing",
            {{"main.txtex", "#include \"none\""}},
            {"#includに指定されたファイルが存在しません　【Line：1】【Name：none】【Type：TOKEN_STRING】"}},
        // B and C both include D: the second inclusion counts as recursive.
        IncludeErrorCase{"SecondInclusion",
                         {{"main.txtex", "#include \"b\" #include \"c\""},
                          {"b.inc", "#include \"d\""},
                          {"c.inc", "\n#include \"d\""},
                          {"d.inc", "X = 1"}},
                         {"#includの再帰宣言が検出されました　【Line：2】【Name：d】【Type：TOKEN_STRING】",
                          "#includの反映に失敗しました　【Line：1】【Name：c】【Type：TOKEN_STRING】"}},
        IncludeErrorCase{
            "SelfInclusion",
            {{"main.txtex", "#include \"a\""}, {"a.inc", "#include \"a.txt\""}},
            {"#includの再帰宣言が検出されました　【Line：1】【Name：a.txt】【Type：TOKEN_STRING】",
             "#includの反映に失敗しました　【Line：1】【Name：a】【Type：TOKEN_STRING】"}}),
    [](const testing::TestParamInfo<IncludeErrorCase>& info) { return info.param.name; });

// ".\a" names the including file again under another path, which the
// recursion test cannot see; the depth limit ends it.
TEST_F(ExIncludes, CycleUnderAnotherPathStopsAtTheDepthLimit) {
    Write("main.txtex", "#include \"a\"");
    Write("a.inc", "#include \".\\a\"");
    CTokenList list(&m_log);
    EXPECT_FALSE(Expand(list));
    const std::vector<std::string> lines = Lines(m_log);
    // One line for each level that gives up and no more, so reaching the limit has no message of
    // its own.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(CTokenList::kMaxIncludeDepth));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("#includの反映に失敗しました　", 0), 0u) << line;
}

TEST_F(ExIncludes, UnreadableIncludeFails) {
    Write("main.txtex", "#include \"p\"");
    // A FIFO passes the existence check but cannot be loaded as a file, which gives the read error
    // instead of the report for a missing include. Opening one for reading normally blocks until a
    // writer appears, so a loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(m_folder.Host("p.inc").c_str(), 0600), 0);
    CTokenList list(&m_log);
    EXPECT_FALSE(Expand(list));
    const std::vector<std::string> lines = Lines(m_log);
    // Fatal, because both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "外部定義ファイル【" + SjisToUtf8(m_folder.System("p.inc")) + "】の読み込みに失敗しました");
    EXPECT_EQ(lines[1], "#includの反映に失敗しました　【Line：1】【Name：p】【Type：TOKEN_STRING】");
}

struct PassCase {
    const char* source;
    // The results are separate because the test runs both passes whatever the first returns,
    // whereas Compile stops at the first failure.
    bool numeralsOk, definesOk;
    const char* tokensAfter;  // "text@line" after both steps
    std::vector<const char*> expectedLog;
};

class ExPreprocessor : public testing::TestWithParam<PassCase> {};

TEST_P(ExPreprocessor, NumeralsAndDefines) {
    const PassCase& c = GetParam();
    std::string log;
    CTokenList list(&log);
    list.Tokenize(Utf8ToSjis(c.source));
    EXPECT_EQ(list.CheckNumerals(), c.numeralsOk);
    EXPECT_EQ(list.ApplyDefines(), c.definesOk);
    EXPECT_EQ(Texts(list), c.tokensAfter);
    // Converted to std::string so that the comparison is by content and not by pointer.
    std::vector<std::string> expected(c.expectedLog.begin(), c.expectedLog.end());
    EXPECT_EQ(Lines(log), expected);
}

// Of two defines for one name the first wins, so N becomes 1 in spite of the later 2, and the N
// inside a #define is left alone. A define takes exactly one numeral token: -5 arrives as - and 5
// and is refused. 0x10 and 1e5 are each read as one numeral token but fail the conversion; each
// gets its own report, and the tokens stay as they were.
INSTANTIATE_TEST_SUITE_P(
    ExPreprocessorCases, ExPreprocessor,
    testing::Values(
        PassCase{"#define N = 5 X = N", true, true, "#define@1 N@1 =@1 5@1 X@1 =@1 5@1 #EOF@1", {}},
        // Defined names are replaced everywhere, also before the #define; strings never.
        PassCase{"X = N \"N\" #define N = 1 #define N = 2",
                 true,
                 true,
                 "X@1 =@1 1@1 N@1 #define@1 N@1 =@1 1@1 #define@1 N@1 =@1 2@1 #EOF@1",
                 {}},
        PassCase{
            "#define N = -5",
            true,
            false,
            "#define@1 N@1 =@1 -@1 5@1 #EOF@1",
            {"#defineの記述が不正です 必ず 【#define 名前 = 数字】の形にしてください　【Line：1】【Name："
             "#define】【Type：TOKEN_SYSTEM】"}},
        PassCase{
            "X = 1 #define N",
            true,
            false,
            "X@1 =@1 1@1 #define@1 N@1 #EOF@1",
            {"#defineの記述が不正です 必ず 【#define 名前 = 数字】の形にしてください　【Line：1】【Name："
             "#define】【Type：TOKEN_SYSTEM】"}},
        PassCase{
            "X = 0x10\nY = 1e5 Z = 1.5",
            false,
            true,
            "X@1 =@1 0x10@1 Y@2 =@2 1e5@2 Z@2 =@2 1.5@2 #EOF@2",
            {"数字トークンを数値に変換できませんでした　【Line：1】【Name：0x10】【Type：TOKEN_NUMERAL】",
             "数字トークンを数値に変換できませんでした　【Line：2】【Name：1e5】【Type：TOKEN_NUMERAL】"}}));

}  // namespace
