#pragma once

#include <cstdint>
#include <string>

namespace exfile {

// Names and values of an EX store are masked in memory with this byte. It
// never reaches a file; every store of the process uses the same one.
inline constexpr std::uint8_t kScrambleByte = 0xA7;

// XORs each byte of the word's little-endian image with the mask; its own inverse.
constexpr std::uint32_t ScrambleInt(std::uint32_t word) {
    return word ^ (0x01010101u * kScrambleByte);
}
// The stored word of the value 0: what a new definition or column holds.
inline constexpr std::uint32_t kScrambledZero = ScrambleInt(0);
// A copy of the text with every byte XOR-ed with the mask; both are their own inverse.
std::string ScrambleString(const std::string& text);
std::string UnscrambleString(const std::string& text);

// Helpers for the two number kinds the model stores.
std::uint32_t ScrambleIntValue(int value);
int UnscrambleIntValue(std::uint32_t word);
std::uint32_t ScrambleFloatValue(float value);
float UnscrambleFloatValue(std::uint32_t word);

}  // namespace exfile
