#include "parts/sprites/format_int_pattern.h"

#include <cstring>

#include "foundation/text/string_functions.h"

namespace partsengine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Counts up to three digits at position; false when there are more.
bool SkipDigits(const std::string& pattern, std::size_t& position) {
    int digits = 0;
    while (position < pattern.size() && IsDigit(pattern[position])) {
        ++position;
        if (++digits > 3)
            return false;
    }
    return true;
}

}  // namespace

bool IsIntPattern(const std::string& pattern) {
    // A NUL inside would hide the rest of the pattern from the formatter.
    if (pattern.find('\0') != std::string::npos)
        return false;
    int conversions = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            ++i;
            continue;
        }
        ++i;
        if (i < pattern.size() && pattern[i] == '%') {
            ++i;
            continue;
        }
        while (i < pattern.size() && std::strchr("-+ #0", pattern[i]) != nullptr)
            ++i;
        if (!SkipDigits(pattern, i))
            return false;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            if (!SkipDigits(pattern, i))
                return false;
        }
        if (i >= pattern.size() || std::strchr("diuxXo", pattern[i]) == nullptr)
            return false;
        ++i;
        if (++conversions > 1)
            return false;
    }
    return conversions == 1;
}

bool FormatIntPattern(const std::string& pattern, int value, std::string& out) {
    if (!IsIntPattern(pattern))
        return false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // Checked above: one int conversion, so the argument list matches.
    out = common::FormatString(pattern.c_str(), value);
#pragma GCC diagnostic pop
    return true;
}

}  // namespace partsengine
