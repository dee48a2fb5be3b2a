#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine3d/groundwork/token_file.h"
#include "foundation/text/sjis_literal.h"

namespace {

using sealengine::CTokenFile;
using Token = std::pair<int, std::string>;
using Tokens = std::vector<Token>;

// Every token up to and including the first false read, as kind and text.
Tokens ReadAll(const std::string& text, std::size_t* stop = nullptr) {
    CTokenFile reader(text.data(), text.size());
    Tokens tokens;
    std::string token;
    int kind = -1;
    bool more;
    do {
        more = reader.GetToken(token, kind);
        tokens.emplace_back(kind, more ? token : "");
        EXPECT_EQ(more, kind >= 2 && kind <= 6);
    } while (more && tokens.size() < 100);
    if (stop)
        *stop = static_cast<std::size_t>(reader.GetPosition() - text.data());
    return tokens;
}

TEST(TokenFile, KindsAndTexts) {
    const std::string lead = "\x82";  // a Shift-JIS lead byte
    struct Case {
        std::string input;
        Tokens tokens;
        std::size_t stop;  // where the position rests after the last read
    };
    const Case cases[] = {
        {"abc123", {{4, "abc123"}, {1, ""}}, 6},
        {"abc_1", {{4, "abc"}, {0, ""}}, 3},
        {"-12", {{2, "-12"}, {1, ""}}, 3},
        {"-1.5", {{3, "-1.5"}, {1, ""}}, 4},
        {"1.2.3", {{3, "1.2"}, {0, ""}}, 3},
        {".5", {{0, ""}}, 0},
        {"- 3", {{2, "-"}, {2, "3"}, {1, ""}}, 3},
        {"\"\"", {{5, ""}, {1, ""}}, 2},
        {"\"a // b\" x", {{5, "a // b"}, {4, "x"}, {1, ""}}, 10},
        {"\"open", {{0, ""}}, 5},
        {"x // ", {{4, "x"}, {1, ""}}, 5},
        {"x ; note", {{4, "x"}, {0, ""}}, 8},
        {"; note\n7", {{2, "7"}, {1, ""}}, 8},
        {"( ) * + , / = [ ] { }",
         {{6, "("},
          {6, ")"},
          {6, "*"},
          {6, "+"},
          {6, ","},
          {6, "/"},
          {6, "="},
          {6, "["},
          {6, "]"},
          {6, "{"},
          {6, "}"},
          {1, ""}},
         21},
        {"a#", {{4, "a"}, {0, ""}}, 1},
        {" !", {{0, ""}}, 1},
        {"\xB1", {{0, ""}}, 0},  // half-width katakana
        {"\xF0\x40", {{0, ""}}, 0},
        {"\t\x7F\r\n x", {{4, "x"}, {1, ""}}, 6},
        {common::SJ("頂点1 テクスチャ") + "=2.5",
         {{4, common::SJ("頂点1")}, {4, common::SJ("テクスチャ")}, {6, "="}, {3, "2.5"}, {1, ""}},
         common::SJ("頂点1 テクスチャ").size() + 4},
        // A comment line ending in a two-byte character ends at its line feed.
        {"// " + common::SJ("コメント") + "\nnext",
         {{4, "next"}, {1, ""}},
         4 + common::SJ("コメント").size() + 4},
        // A trail byte 0x0A inside a comment does not end it.
        {"// " + lead + "\n skipped\nname", {{4, "name"}, {1, ""}}, 18},
        {"; " + lead + "\n skipped\n5", {{2, "5"}, {1, ""}}, 14},
        // A lead byte as the very last byte travels alone and ends the text.
        {"ab" + lead, {{4, "ab" + lead}, {1, ""}}, 3},
        {"\"ab" + lead, {{0, ""}}, 4},
        {"// " + lead, {{1, ""}}, 4},
        {"; " + lead, {{0, ""}}, 3},
        {"", {{1, ""}}, 0},
    };
    for (const Case& c : cases) {
        std::size_t stop = 0;
        EXPECT_EQ(ReadAll(c.input, &stop), c.tokens) << c.input;
        EXPECT_EQ(stop, c.stop) << c.input;
    }
}

TEST(TokenFile, MatchTokenPutsBackWhatDidNotMatch) {
    const std::string text = "  Meshes \"Mesh\" ; note\nMesh";
    CTokenFile reader(text.data(), text.size());
    EXPECT_FALSE(reader.MatchToken("Mesh"));
    EXPECT_EQ(reader.GetPosition(), text.data());  // before the blanks, where the read began
    EXPECT_TRUE(reader.MatchToken("Meshes"));
    EXPECT_FALSE(reader.MatchToken("Meshes"));
    EXPECT_TRUE(reader.MatchToken("Mesh"));  // a quoted string matches too
    // A ';' comment moves the mark past itself: a failed match stays after it.
    EXPECT_FALSE(reader.MatchToken("Other"));
    EXPECT_EQ(reader.GetPosition(), text.data() + text.size() - 4);
    EXPECT_TRUE(reader.MatchToken("Mesh"));
    EXPECT_FALSE(reader.MatchToken(""));  // the end matches nothing
}

TEST(TokenFile, NumbersFromTokens) {
    const std::string text = "12 -3.25 7 1.5 - abc 2147483647";
    CTokenFile reader(text.data(), text.size());
    float f = 0.0f;
    int i = 0;
    EXPECT_TRUE(reader.GetFloat(f));
    EXPECT_EQ(f, 12.0f);
    EXPECT_TRUE(reader.GetFloat(f));
    EXPECT_EQ(f, -3.25f);
    EXPECT_TRUE(reader.GetInt(i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(reader.GetInt(i));  // a real is no int, and the token is gone
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(reader.GetFloat(f));  // "-" alone converts to nothing
    EXPECT_FALSE(reader.GetFloat(f));  // a word
    EXPECT_EQ(f, -3.25f);
    EXPECT_TRUE(reader.GetInt(i));
    EXPECT_EQ(i, 2147483647);
    EXPECT_FALSE(reader.GetInt(i));  // the end
}

}  // namespace
