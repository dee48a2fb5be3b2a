/*
 * Checks how source text is cut into tokens and how a token list reports, steps and loads. Most
 * cases compare a one-line summary of line, kind and text for each token, so one string shows the
 * splitting and the line counting together. Sources and expectations are written in UTF-8, while
 * the lexer works on Shift-JIS, so text is converted on the way in and back on the way out. The
 * load tests use a temporary folder and tell a missing file from one that exists but cannot be
 * read.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/ex/token_list.h"
#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"
#include "testing/temp_folder.h"

namespace {

using exfile::CToken;
using exfile::CTokenList;
using platform::text::SjisToUtf8;
using platform::text::Utf8ToSjis;

// "line:KIND:text" for every token, text in UTF-8 with line feeds as \n.
std::string Summary(const CTokenList& list) {
    std::string out;
    for (const CToken& token : list.Tokens()) {
        std::string text = SjisToUtf8(token.Text());
        std::string shown;
        // Without this, a token holding a raw line feed would break the summary over two lines.
        // Testing single bytes is fine in UTF-8, where a line feed byte is never part of a longer
        // character.
        for (char c : text)
            shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::string kind = exfile::TokenKindName(token.Kind());
        if (kind.rfind("TOKEN_", 0) == 0)
            kind = kind.substr(6);
        if (!out.empty())
            out += ' ';
        out += std::to_string(token.Line()) + ":" + kind + ":" + shown;
    }
    return out;
}

// Raw is for sources that are not valid UTF-8, such as a lone lead byte, which a conversion could
// not carry to the lexer unchanged.
struct LexCase {
    const char* source;  // UTF-8, converted to Shift-JIS unless raw
    const char* expected;
    bool raw = false;
};

class ExLexer : public testing::TestWithParam<LexCase> {};

TEST_P(ExLexer, Tokenizes) {
    const LexCase& c = GetParam();
    CTokenList list(nullptr);
    list.Tokenize(c.raw ? std::string(c.source) : Utf8ToSjis(c.source));
    EXPECT_EQ(Summary(list), c.expected) << c.source;
}

// Operators are single characters: "<<" gives two LT tokens, "+=" gives PLUS and EQUAL, and the
// minus in "4-5" stands apart from the 5. A full-width space separates words like a plain one. The
// second bytes of ソ and ー in Shift-JIS are the codes of a backslash and of '[', so that row fails
// if double-byte characters are not taken whole. "\r\n" counts as one line, and a lone quote at
// the end of the text gives an empty STRING.
INSTANTIATE_TEST_SUITE_P(
    ExLexerCases, ExLexer,
    testing::Values(
        LexCase{"", "1:SYSTEM:#EOF"},
        LexCase{"a=1//x\nb=2",
                "1:DATANAME:a 1:EQUAL:= 1:NUMERAL:1 2:DATANAME:b 2:EQUAL:= 2:NUMERAL:2 2:SYSTEM:#EOF"},
        // A comment on the last line removes the rest of the text.
        LexCase{"a // b = 1", "1:DATANAME:a 1:SYSTEM:#EOF"},
        LexCase{"\"a//b\"", "1:STRING:a//b 1:SYSTEM:#EOF"},
        LexCase{"\"a\\nb\" \"a\\\"b\"", "1:STRING:a\\nb 1:STRING:a\\\"b 1:SYSTEM:#EOF"},
        // A raw line feed ends the string word; that line feed is not counted.
        LexCase{"\"ab\ncd\" x\ny",
                "1:DATANAME:\"ab\\n 1:DATANAME:cd\" 1:DATANAME:x 2:DATANAME:y 2:SYSTEM:#EOF"},
        LexCase{"\"a.\nb\"", "1:NONE:\"a.\\n 1:DATANAME:b\" 1:SYSTEM:#EOF"},
        LexCase{"１２ x.y 1.5 .5", "1:DATANAME:１２ 1:NONE:x.y 1:NUMERAL:1.5 1:NONE:.5 1:SYSTEM:#EOF"},
        LexCase{"a　b ソー", "1:DATANAME:a 1:DATANAME:b 1:DATANAME:ソー 1:SYSTEM:#EOF"},
        LexCase{
            "x<<4-5+=",
            "1:DATANAME:x 1:LT:< 1:LT:< 1:NUMERAL:4 1:MINUS:- 1:NUMERAL:5 1:PLUS:+ 1:EQUAL:= 1:SYSTEM:#EOF"},
        LexCase{
            "int string float key #EX #define #include #gamename",
            "1:DATATYPE:int 1:DATATYPE:string 1:DATATYPE:float 1:DATATYPE:key 1:SYSTEM:#EX 1:SYSTEM:#define "
            "1:SYSTEM:#include 1:SYSTEM:#gamename 1:SYSTEM:#EOF"},
        LexCase{"(){}[];,*/%&|^~<>",
                "1:BLOCK_DEFINE_S:( 1:BLOCK_DEFINE_E:) 1:BLOCK_DATA_S:{ 1:BLOCK_DATA_E:} "
                "1:BLOCK_ARRAY_S:[ 1:BLOCK_ARRAY_E:] 1:SEMICOLON:; 1:COMMA:, 1:ASTERISK:* "
                "1:SLASH:/ 1:PERCENT:% 1:AND:& 1:OR:| 1:XOR:^ 1:TILDE:~ 1:LT:< 1:GT:> "
                "1:SYSTEM:#EOF"},
        LexCase{"a\r\nb\tc\n\n\"\" \"",
                "1:DATANAME:a 2:DATANAME:b 2:DATANAME:c 4:STRING: 4:STRING: 4:SYSTEM:#EOF"},
        // Case matters: only the exact words are keywords.
        LexCase{"INT #eof", "1:DATANAME:INT 1:DATANAME:#eof 1:SYSTEM:#EOF"},
        // A lead byte or a '/' that ends the text is dropped.
        LexCase{"a\x82", "1:DATANAME:a 1:SYSTEM:#EOF", true},
        LexCase{"a/", "1:DATANAME:a 1:SYSTEM:#EOF", true},
        LexCase{"\"a\\", "1:DATANAME:\"a\\ 1:SYSTEM:#EOF", true}));

TEST(ExToken, DescribeNamesLineTextAndKind) {
    CTokenList list(nullptr);
    list.Tokenize(Utf8ToSjis("\n\nあ"));
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(SjisToUtf8(list.Tokens()[0].Describe()), "【Line：3】【Name：あ】【Type：TOKEN_DATANAME】");
    EXPECT_EQ(SjisToUtf8(CToken("x", 99, 1).Describe()), "【Line：1】【Name：x】【Type：】");
}

// The "%s" inside the token must come out unchanged, which shows that its text is not read as a
// format. A null token gives the message alone, without a position. The recorder has to exist
// before the first report to catch it.
TEST(ExToken, ReportGoesToLogAndDebugOutput) {
    platform::dialog::CBoxRecorder recorder;
    std::string log;
    CTokenList list(&log);
    list.Tokenize("\"a%s\"");
    list.ReportError(list.At(0), common::SJ("不正です"));
    list.ReportError(nullptr, common::SJ("ありません"));
    EXPECT_EQ(SjisToUtf8(log), "不正です　【Line：1】【Name：a%s】【Type：TOKEN_STRING】\nありません\n");
    const std::vector<std::string> debug = recorder.RecordedDebugTexts();
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], "不正です　【Line：1】【Name：a%s】【Type：TOKEN_STRING】\n");
}

// Next moves first and then returns the token it reached, so the first call already gives "#EOF".
// The second gives null and leaves the cursor at 2, one past the last index.
TEST(ExToken, NextMovesPastTheEnd) {
    CTokenList list(nullptr);
    list.Tokenize("a");
    ASSERT_NE(list.Current(), nullptr);
    EXPECT_EQ(list.Next()->Text(), "#EOF");
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Cursor(), 2);
}

class ExLoad : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without its folder.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    testsupport::TempFolder m_folder{"ex_load"};
};

TEST_F(ExLoad, ReadsFileAndKeepsItsPath) {
    ASSERT_TRUE(m_folder.Write("a.txtex", Utf8ToSjis("X = 1\n// あ\nY = 2")));
    std::string log;
    CTokenList list(&log);
    ASSERT_TRUE(list.Load(m_folder.System("a.txtex")));
    EXPECT_EQ(list.Name(), m_folder.System("a.txtex"));
    EXPECT_EQ(Summary(list),
              "1:DATANAME:X 1:EQUAL:= 1:NUMERAL:1 3:DATANAME:Y 3:EQUAL:= 3:NUMERAL:2 3:SYSTEM:#EOF");
    EXPECT_EQ(log, "");
}

TEST_F(ExLoad, MissingFileIsAnEmptySource) {
    std::string log;
    CTokenList list(&log);
    // Tokens are put in first, so the empty list below proves that Load drops the old content even
    // when there is no file.
    list.Tokenize("X");
    EXPECT_TRUE(list.Load(m_folder.System("none.txtex")));
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(log, "");
}

// A file that is there but cannot be read must not pass for an empty source.
TEST_F(ExLoad, UnreadableFileFailsWithALogLine) {
    // A named pipe exists under its name without being a regular file, which gives a path that is
    // present but cannot be loaded.
    ASSERT_EQ(::mkfifo(m_folder.Host("pipe.txtex").c_str(), 0600), 0);
    std::string log;
    CTokenList list(&log);
    EXPECT_FALSE(list.Load(m_folder.System("pipe.txtex")));
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(log, common::SJ("外部定義ファイル【") + m_folder.System("pipe.txtex") +
                       common::SJ("】の読み込みに失敗しました") + "\n");
}

}  // namespace
