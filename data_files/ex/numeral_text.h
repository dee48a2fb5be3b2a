#pragma once

#include <cstdint>
#include <string>

namespace exfile {

// Text forms of EX numerals (no spaces allowed).
// Integer text: an optional '+' or '-', then only ASCII digits. The empty text
// and a lone sign pass the form test; their conversion then fails.
bool IsIntegerText(const std::string& text);
// Decimal-fraction text: an optional '+' or '-', then only digits and periods
// with exactly one period ("1.5", ".5", "5.").
bool IsFloatText(const std::string& text);

// Integer text read as a 32-bit int. A value beyond 32 bits wraps, as the
// 32-bit "%d" scan of the format did.
bool ToInt(const std::string& text, int& value);
// Decimal-fraction text read with "%f".
bool ToFloat(const std::string& text, float& value);

// Truncation toward zero. A float outside the int range, or NaN, gives the
// smallest int (the processor's "integer indefinite"), so no value stops the
// program.
int TruncateToInt(float value);

// Wrapping int arithmetic (the format's ints wrap on overflow).
inline int WrapInt(std::uint32_t bits) {
    return static_cast<int>(bits);
}
inline int NegateInt(int value) {
    return WrapInt(0u - static_cast<std::uint32_t>(value));
}

}  // namespace exfile
