#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace common {

// "%d" scan of a Shift-JIS text: leading white space is skipped, trailing
// characters are ignored. True when one value was converted; value is only
// written then.
bool StringToInt(const char* text, int& value);
inline bool StringToInt(const std::string& text, int& value) {
    return StringToInt(text.c_str(), value);
}

// The same with "%f" into a float.
bool StringToFloat(const char* text, float& value);
inline bool StringToFloat(const std::string& text, float& value) {
    return StringToFloat(text.c_str(), value);
}

// Largest text that the formatters give (their buffer is 16384 bytes).
inline constexpr std::size_t kFormatStringMax = 16383;

// printf-style formatting. A longer result is cut to at most kFormatStringMax
// bytes, never inside a Shift-JIS double-byte character.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same over an argument list, for other formatters that share the limit.
std::string VFormatString(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace common
