#include <gtest/gtest.h>

#include <string>

#include "foundation/text/string_functions.h"

namespace {

struct IntCase {
    const char* text;
    bool ok;
    int value;
};

const IntCase kIntCases[] = {
    {"123abc", true, 123}, {"  -42", true, -42}, {"+7 8", true, 7}, {"\t0", true, 0},
    {"abc", false, 99},    {"", false, 99},      {"-", false, 99},  {nullptr, false, 99},
};

struct FloatCase {
    const char* text;
    bool ok;
    float value;
};

const FloatCase kFloatCases[] = {
    {"1.5x", true, 1.5f}, {" -0.25", true, -0.25f}, {"3", true, 3.0f},
    {"x1", false, 9.0f},  {"", false, 9.0f},        {nullptr, false, 9.0f},
};

}  // namespace

TEST(StringFunctions, StringToIntScansLikePercentD) {
    for (const IntCase& c : kIntCases) {
        int value = 99;
        EXPECT_EQ(common::StringToInt(c.text, value), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "(null)");
    }
    int value = 0;
    EXPECT_TRUE(common::StringToInt(std::string("15 px"), value));
    EXPECT_EQ(value, 15);
}

TEST(StringFunctions, StringToFloatScansLikePercentF) {
    for (const FloatCase& c : kFloatCases) {
        float value = 9.0f;
        EXPECT_EQ(common::StringToFloat(c.text, value), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "(null)");
    }
}

TEST(StringFunctions, FormatStringFormatsPrintfStyle) {
    EXPECT_EQ(common::FormatString("%s 元CRC %08x", "func", 0xABCu), "func 元CRC 00000abc");
    EXPECT_EQ(common::FormatString("[%3d|%05d|%2.02f|%f]", 7, 42, 1.5, 0.25), "[  7|00042|1.50|0.250000]");
    EXPECT_EQ(common::FormatString("%s", ""), "");
}

// The result never exceeds the formatter's 16383 bytes, whatever the arguments.
TEST(StringFunctions, FormatStringCutsLongTextsAtTheBufferLimit) {
    const std::size_t limit = common::kFormatStringMax;
    ASSERT_EQ(limit, 16383u);
    for (std::size_t size : {limit - 1, limit, limit + 1, std::size_t{100000}}) {
        std::string long_text(size, 'a');
        long_text.back() = 'z';
        std::string result = common::FormatString("%s", long_text.c_str());
        EXPECT_EQ(result.size(), std::min(size, limit)) << size;
        EXPECT_EQ(result, long_text.substr(0, result.size())) << size;
    }
}

// A cut never leaves the first byte of a double-byte character alone at the end.
// The text is walked from its start, so a second byte that happens to lie in the
// lead range is not mistaken for a lead.
TEST(StringFunctions, FormatStringNeverSplitsAShiftJisCharacter) {
    const std::size_t limit = common::kFormatStringMax;
    struct Case {
        std::size_t padding;
        const char* tail;
        std::size_t expected;
    };
    const Case cases[] = {
        {limit - 1, "\x82\xA0xyz", limit - 1},  // lead byte at the last place: dropped
        {limit - 2, "\x82\xA0xyz", limit},      // whole character fits
        {limit - 2, "\x82\x82xyz", limit},      // its second byte looks like a lead: kept
        {limit - 3, "\x82\x82\x88\x9F", limit - 1}, {limit - 1, "\xF0xyz", limit},  // 0xF0 is a single byte
        {limit - 1, "\xE0\x40", limit - 1},
    };
    for (const Case& c : cases) {
        std::string text = std::string(c.padding, 'a') + c.tail;
        std::string result = common::FormatString("%s", text.c_str());
        EXPECT_EQ(result.size(), c.expected) << c.padding;
        EXPECT_EQ(result, text.substr(0, c.expected)) << c.padding;
    }
    // A text that was not cut comes back as formatted, even ending in a lead byte.
    EXPECT_EQ(common::FormatString("%s", "ab\x82"), "ab\x82");
}
