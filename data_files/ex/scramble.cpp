/*
 * Masks texts and numbers by XOR, so applying the same operation again restores the input.
 */
#include "data_files/ex/scramble.h"

#include <bit>

namespace exfile {

std::string ScrambleString(const std::string& text) {
    std::string out = text;
    // The length is kept, but a byte equal to the mask becomes zero, so the result must be handled
    // by its size.
    for (char& c : out)
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kScrambleByte);
    return out;
}

std::string UnscrambleString(const std::string& text) {
    return ScrambleString(text);
}

std::uint32_t ScrambleIntValue(int value) {
    return ScrambleInt(static_cast<std::uint32_t>(value));
}

int UnscrambleIntValue(std::uint32_t word) {
    return static_cast<int>(ScrambleInt(word));
}

std::uint32_t ScrambleFloatValue(float value) {
    return ScrambleInt(std::bit_cast<std::uint32_t>(value));
}

float UnscrambleFloatValue(std::uint32_t word) {
    return std::bit_cast<float>(ScrambleInt(word));
}

}  // namespace exfile
