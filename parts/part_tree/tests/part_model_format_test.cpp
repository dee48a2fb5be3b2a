/*
 * Checks FormatIntPattern, which puts one integer into a printf-style pattern. A table pairs
 * patterns with the text they must give or with a refusal, and a separate test covers Shift-JIS
 * bytes around the number.
 */
#include <string>

#include <gtest/gtest.h>

#include "parts/sprites/format_int_pattern.h"

namespace {

using partsengine::FormatIntPattern;

struct FormatCase {
    const char* pattern;
    int value;
    bool ok;
    // Ignored when ok is false: the output must then still hold the text it had before the call.
    const char* expected;
};

class SafeFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(SafeFormat, OneIntegerConversionOnly) {
    const FormatCase& c = GetParam();
    std::string out = "untouched";
    EXPECT_EQ(FormatIntPattern(c.pattern, c.value, out), c.ok) << c.pattern;
    EXPECT_EQ(out, c.ok ? c.expected : "untouched") << c.pattern;
}

// In "%+.3d" the precision pads 5 to 005 and the flag adds the sign, giving +005. "%d%" is refused
// although its first conversion is good, because a lone percent sign follows.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SafeFormat,
    testing::Values(FormatCase{"anim%02d", 1, true, "anim01"}, FormatCase{"cg%d", -3, true, "cg-3"},
                    FormatCase{"%-4i|", 7, true, "7   |"}, FormatCase{"%+.3d", 5, true, "+005"},
                    FormatCase{"%#x", 255, true, "0xff"}, FormatCase{"%X%%", 171, true, "AB%"},
                    FormatCase{"100%%_%o", 8, true, "100%_10"}, FormatCase{"%u", 3, true, "3"},
                    FormatCase{"%s", 1, false, ""}, FormatCase{"%n", 1, false, ""},
                    FormatCase{"%d%d", 1, false, ""}, FormatCase{"none", 1, false, ""},
                    FormatCase{"%%", 1, false, ""}, FormatCase{"%*d", 1, false, ""},
                    FormatCase{"%ld", 1, false, ""}, FormatCase{"%lld", 1, false, ""},
                    FormatCase{"%9999d", 1, false, ""}, FormatCase{"%.9999d", 1, false, ""},
                    FormatCase{"%f", 1, false, ""}, FormatCase{"%", 1, false, ""},
                    FormatCase{"%1$d", 1, false, ""}, FormatCase{"%d%", 1, false, ""}));

TEST(SafeFormatBytes, ShiftJisTextAroundTheConversionStays) {
    const std::string pattern = "\x83\x54\x83\x80\x83\x6c%03d";  // a Shift-JIS name, then the number
    std::string out;
    ASSERT_TRUE(FormatIntPattern(pattern, 12, out));
    // The literal is split because a hex escape takes in all hex digits after it, so "\x6c012"
    // would be read as one escape.
    EXPECT_EQ(out,
              "\x83\x54\x83\x80\x83\x6c"
              "012");
}

}  // namespace
