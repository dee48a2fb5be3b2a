/*
 * Checks how a command line string is cut into items, with a table of lines run through one
 * parameterized test. Each row gives the expected verdict and, for an accepted line, the expected
 * items in order. An option yields its letter and value, while a plain or quoted word yields an
 * empty letter and its text.
 */
#include "main_system/startup/cmd_line_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Item = kolm0::CCmdLineCutter::Item;

struct CutCase {
    const char* name;
    std::string line;
    bool ok;
    std::vector<Item> items;  // checked when ok
};

// The Shift_JIS rows check that a lead byte takes the following byte with it, even a space or a
// quote. In 81 20 78 20 79 the first space belongs to the character, so the cut falls at the
// second one. In the last row the line ends right after a lead byte with the quote still open, so
// it is rejected.
std::vector<CutCase> CutCases() {
    return {
        {"Empty", "", true, {}},
        {"SpacesOnly", "   ", true, {}},
        {"MinusOption", "-D=plugins", true, {{"D", "plugins"}}},
        {"SlashOption", "/D=plugins", true, {{"D", "plugins"}}},
        {"ThreeOptions", "-D=a -H=1f /P=12", true, {{"D", "a"}, {"H", "1f"}, {"P", "12"}}},
        {"QuotedValueKeepsSpaces", "-D=\"my dlls\" x", true, {{"D", "my dlls"}, {"", "x"}}},
        {"WordValueEndsAtSpace", "-D=my dlls", true, {{"D", "my"}, {"", "dlls"}}},
        {"EmptyValueBeforeSpace", "-D= x", true, {{"D", ""}, {"", "x"}}},
        {"EmptyValueAtEnd", "-D=", true, {{"D", ""}}},
        {"LetterTakenUnchanged", "-d=1 -\x81=2", true, {{"d", "1"}, {"\x81", "2"}}},
        {"PlainWordsAndQuotes", "ab \"c d\" e", true, {{"", "ab"}, {"", "c d"}, {"", "e"}}},
        {"QuotedThenWordWithoutSpace", "\"a\"b", true, {{"", "a"}, {"", "b"}}},
        {"QuoteInsideWordIsOrdinary", "a\"b c", true, {{"", "a\"b"}, {"", "c"}}},
        {"TabIsOrdinary", "a\tb", true, {{"", "a\tb"}}},
        {"ShiftJisTrailSpaceInWord",
         std::string("\x81 x y", 5),
         true,
         {{"", std::string("\x81 x", 3)}, {"", "y"}}},
        {"ShiftJisTrailQuoteInQuoted", std::string("\"\x81\"\"", 4), true, {{"", std::string("\x81\"", 2)}}},
        {"ShiftJisValue", "-D=\x83\x5C\x83\x74\x83\x67", true, {{"D", "\x83\x5C\x83\x74\x83\x67"}}},
        {"LetterWithoutEquals", "-D=a -H 12", false, {}},
        {"LetterThenSpace", "-D x", false, {}},
        {"OptionAtEnd", "x -", false, {}},
        {"LetterAtEnd", "-D", false, {}},
        {"UnclosedQuote", "\"abc", false, {}},
        {"UnclosedQuotedValue", "-D=\"abc", false, {}},
        {"QuoteCutAfterLeadByte", std::string("\"\x81", 2), false, {}},
    };
}

class CmdLineCutterTest : public testing::TestWithParam<CutCase> {};

TEST_P(CmdLineCutterTest, Cut) {
    const CutCase& c = GetParam();
    kolm0::CCmdLineCutter cutter;
    EXPECT_EQ(cutter.Cut(c.line), c.ok);
    // Items are compared for accepted lines alone; the table promises nothing about what a
    // rejected line leaves behind.
    if (c.ok) {
        EXPECT_EQ(cutter.GetItems(), c.items);
    }
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, CmdLineCutterTest, testing::ValuesIn(CutCases()),
                         [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

}  // namespace
