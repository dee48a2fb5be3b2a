/*
 * Checks how CTokenFile cuts text into tokens, feeding it through SetText so that no file on disk
 * is involved. A table of cases drives one parameterised test, which reads until GetToken fails
 * and then compares the collected tokens and the error that ended the stream. Separate tests cover
 * the token length limit, the cursor handling of Expect and the number conversion of GetInt. A
 * case can list tokens and still expect kLexicalError, because what stands before the offending
 * byte is delivered first.
 */
#include "main_system/settings/token_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text is a std::string because one case holds a NUL byte, which survives only when the length
// is given explicitly.
struct LexCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
    int finalError;  // what stops the token stream
};

std::vector<LexCase> LexCases() {
    using startup::CTokenFile;
    // In "12.7.3" the second point ends the token 12.7; no token may start with a point, so the
    // next read fails there.
    return {
        {"WordsNumbersPunctuation",
         "Key1 = -12 , [3] {x}",
         {"Key1", "=", "-12", ",", "[", "3", "]", "{", "x", "}"},
         CTokenFile::kEndOfData},
        {"UnderscoreEndsWordThenFails", "abc_d", {"abc"}, CTokenFile::kLexicalError},
        {"OneDecimalPoint", "12.7.3", {"12.7"}, CTokenFile::kLexicalError},
        {"LoneMinus", "- 5", {"-", "5"}, CTokenFile::kEndOfData},
        {"SemicolonComment", "a ; b c\nd", {"a", "d"}, CTokenFile::kEndOfData},
        {"SlashSlashComment", "a // b\r\nd", {"a", "d"}, CTokenFile::kEndOfData},
        {"SingleSlashFails", "a /b", {"a"}, CTokenFile::kLexicalError},
        {"QuotedKeepsSemicolonAndLineFeed", "\"x;y\nz\" ;c\nw", {"x;y\nz", "w"}, CTokenFile::kEndOfData},
        {"QuotedEmpty", "\"\"", {""}, CTokenFile::kEndOfData},
        {"QuotedLeadByteTakesQuote",
         std::string("\"\x81\"\"", 4),
         {std::string("\x81\"", 2)},
         CTokenFile::kEndOfData},
        {"UnterminatedQuote", "a \"bc", {"a"}, CTokenFile::kLexicalError},
        {"QuoteCutAfterLeadByte", std::string("\"\x82", 2), {}, CTokenFile::kLexicalError},
        // The trail byte of a double-byte character in a comment is no line feed.
        {"CommentSkipsTrailByte", std::string("; \x81\nx\ny", 7), {"y"}, CTokenFile::kEndOfData},
        {"ControlBytesAreSpace",
         std::string("\x01"
                     "a\x7F\x00"
                     "b",
                     5),
         {"a", "b"},
         CTokenFile::kEndOfData},
        {"HighByteOutsideQuotesFails", "\x82\xA0", {}, CTokenFile::kLexicalError},
        {"ByteOrderMarkFails", "\xEF\xBB\xBFGameName", {}, CTokenFile::kLexicalError},
        {"PeriodFails", "code.jab", {"code"}, CTokenFile::kLexicalError},
        {"Empty", "", {}, CTokenFile::kEndOfData},
        {"CommentsOnly", "; one\n// two", {}, CTokenFile::kEndOfData},
    };
}

class TokenFileLexTest : public testing::TestWithParam<LexCase> {};

TEST_P(TokenFileLexTest, Tokens) {
    const LexCase& c = GetParam();
    startup::CTokenFile file;
    file.SetText(c.text);
    std::vector<std::string> tokens;
    std::string token;
    while (file.GetToken(token)) {
        tokens.push_back(token);
    }
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(file.GetError(), c.finalError);
    // GetToken clears its argument before it reads, so the last successful token must not linger
    // after the failing call.
    EXPECT_TRUE(token.empty());
    if (c.finalError == startup::CTokenFile::kLexicalError) {
        // The cursor stays on the offending byte: the next read fails the same way.
        EXPECT_FALSE(file.GetToken(token));
        EXPECT_EQ(file.GetError(), startup::CTokenFile::kLexicalError);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, TokenFileLexTest, testing::ValuesIn(LexCases()),
                         [](const testing::TestParamInfo<LexCase>& info) { return info.param.name; });

std::string Quoted(std::string text) {
    text.insert(text.begin(), '"');
    text.push_back('"');
    return text;
}

TEST(TokenFileTest, TokenLengthLimit) {
    const std::size_t limit = startup::CTokenFile::kMaxTokenSize;
    startup::CTokenFile file;
    std::string token;

    // The quotes are not counted: limit characters plus two quotes still fit.
    file.SetText(Quoted(std::string(limit, 'q')) + " " + std::string(limit, 'w'));
    ASSERT_TRUE(file.GetToken(token));
    EXPECT_EQ(token.size(), limit);
    ASSERT_TRUE(file.GetToken(token));
    EXPECT_EQ(token.size(), limit);

    // One character too many fails for quoted text, words and numbers alike.
    for (const std::string& text :
         {Quoted(std::string(limit + 1, 'q')), std::string(limit + 1, 'w'), std::string(limit + 1, '7')}) {
        file.SetText(text);
        EXPECT_FALSE(file.GetToken(token));
        EXPECT_EQ(file.GetError(), startup::CTokenFile::kLexicalError);
    }
}

TEST(TokenFileTest, ExpectPutsTheCursorBack) {
    startup::CTokenFile file;
    file.SetText("= abc");
    EXPECT_FALSE(file.Expect("["));
    EXPECT_TRUE(file.Expect("="));
    // Expect compares whole tokens, so "ab" does not match the start of "abc", and the cursor
    // returns for the next try.
    EXPECT_FALSE(file.Expect("ab"));
    EXPECT_TRUE(file.Expect("abc"));
    EXPECT_FALSE(file.Expect("abc"));
    EXPECT_EQ(file.GetError(), startup::CTokenFile::kEndOfData);
}

TEST(TokenFileTest, GetIntConvertsAsDecimalScan) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // "12.7" is read as one token and converted up to the point. Quoted text is converted too,
    // with its leading space skipped. "-" and "=" are valid tokens without digits, while the empty
    // text already fails in GetToken.
    for (const Case& c : {Case{"42", true, 42}, Case{"-7", true, -7}, Case{"12.7", true, 12},
                          Case{"\"35\"", true, 35}, Case{"\" 9x\"", true, 9}, Case{"abc", false, 0},
                          Case{"-", false, 0}, Case{"=", false, 0}, Case{"", false, 0}}) {
        startup::CTokenFile file;
        file.SetText(c.text);
        int value = 0;
        EXPECT_EQ(file.GetInt(value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
