/*
 * Tests whether a word has the form of an integer or a decimal fraction and converts it. The
 * conversions run the form test first, so no stray character reaches the digit loop.
 */
#include "data_files/ex/numeral_text.h"

#include "foundation/text/string_functions.h"

namespace exfile {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SignLength(const std::string& text) {
    return (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
}

}  // namespace

bool IsIntegerText(const std::string& text) {
    for (std::size_t i = SignLength(text); i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return false;
    }
    return true;
}

bool IsFloatText(const std::string& text) {
    int periods = 0;
    for (std::size_t i = SignLength(text); i < text.size(); ++i) {
        if (text[i] == '.') {
            ++periods;
        } else if (!IsDigit(text[i])) {
            return false;
        }
    }
    return periods == 1;
}

bool ToInt(const std::string& text, int& value) {
    if (!IsIntegerText(text))
        return false;
    std::size_t i = SignLength(text);
    if (i == text.size())
        return false;  // no digit: the scan converts nothing
    std::uint32_t bits = 0;
    // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1.
    for (; i < text.size(); ++i)
        bits = bits * 10u + static_cast<std::uint32_t>(text[i] - '0');
    // The sign is applied last, so "-2147483648" comes out exactly.
    if (text[0] == '-')
        bits = 0u - bits;
    value = WrapInt(bits);
    return true;
}

bool ToFloat(const std::string& text, float& value) {
    if (!IsFloatText(text))
        return false;
    return common::StringToFloat(text, value);
}

int TruncateToInt(float value) {
    // The range test is negated so that NaN, which fails both comparisons, is caught too.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int>(value);
}

}  // namespace exfile
