/*
 * Checks, byte for byte, how Shift-JIS text is counted, cut, taken apart at either end and cleaned
 * for pasting. One table runs each text through counting, cutting and both pops, with a fresh copy
 * for each call that changes its argument. A separate test covers the cleaning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/widgets/sjis_chars.h"

namespace {

using namespace partsengine;

// "\x82\xA0" is one two-byte character; 0xF0..0xFC stand alone.
TEST(SJISChars, CountTruncateAndPop) {
    struct Case {
        std::string text;
        int count;
        // 0 or less empties the text, and a number above the count leaves it whole, as 5 does with
        // "abc".
        int n;                  // TruncateSJISText(n, text) gives `cut`
        std::string cut;
        std::string first;      // PopFirstSJISChar answer and rest
        std::string afterFirst;
        std::string last;       // PopLastSJISChar answer and rest
        std::string afterLast;
    };
    const std::vector<Case> cases = {
        {"", 0, 3, "", "", "", "", ""},
        {"abc", 3, 0, "", "a", "bc", "c", "ab"},
        {"abc", 3, -1, "", "a", "bc", "c", "ab"},
        {"abc", 3, 5, "abc", "a", "bc", "c", "ab"},
        {"\x82\xA0\x82\xA2x", 3, 1, "\x82\xA0", "\x82\xA0", "\x82\xA2x", "x", "\x82\xA0\x82\xA2"},
        {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6", 4, 3, "\x82\xA0\x82\xA2\x82\xA4", "\x82\xA0",
         "\x82\xA2\x82\xA4\x82\xA6", "\x82\xA6", "\x82\xA0\x82\xA2\x82\xA4"},
        // A lone lead byte at the end: one character; popped first it is
        // dropped, popped last nothing moves.
        {"a\x82", 2, 1, "a", "a", "\x82", "", "a\x82"},
        {"\x82", 1, 1, "\x82", "", "", "", "\x82"},
        {"\xF0\xFC", 2, 1, "\xF0", "\xF0", "\xFC", "\xFC", "\xF0"},
        {"\xE0\x40\xEF", 2, 1, "\xE0\x40", "\xE0\x40", "\xEF", "", "\xE0\x40\xEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(CountSJISChars(c.text), c.count);
        std::string cut = c.text;
        TruncateSJISText(c.n, cut);
        EXPECT_EQ(cut, c.cut);
        std::string rest = c.text;
        EXPECT_EQ(PopFirstSJISChar(rest), c.first);
        EXPECT_EQ(rest, c.afterFirst);
        rest = c.text;
        EXPECT_EQ(PopLastSJISChar(rest), c.last);
        EXPECT_EQ(rest, c.afterLast);
    }
}

TEST(SJISChars, CleanPastedText) {
    // The length of 14 is needed because the NUL inside would otherwise end the text early. The d
    // stands in its own literal since it would be read as another hex digit of \xF0.
    const std::string pasted("a\tb\nc\r\x01\x7F \x82\xA0\x00\xF0" "d", 14);
    // Tab and line feed turn into spaces, while 0x0D, 0x01, 0x7F and 0x00 vanish.
    EXPECT_EQ(CleanPastedText(pasted), "a b c \x82\xA0\xF0" "d");
    EXPECT_EQ(CleanPastedText(""), "");
}

}  // namespace
