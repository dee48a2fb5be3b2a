#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A 16-byte interface id, laid out as the design's files and lookups expect.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

namespace common {

// True when every field is equal (Data1, Data2, Data3, then Data4 byte by byte).
bool GUIDEquals(const GUID& a, const GUID& b);

// Strict weak order of the service registry: Data1, Data2, Data3 as unsigned
// numbers, then the Data4 bytes one by one.
struct GUIDLess {
    bool operator()(const GUID& a, const GUID& b) const;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GUIDToString(const GUID& id);

namespace detail {
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("GUID text holds a non-hex digit");
}
constexpr std::uint64_t HexField(std::string_view text, std::size_t pos, std::size_t digits) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 16 + static_cast<std::uint64_t>(HexValue(text[pos + i]));
    return value;
}
}  // namespace detail

// Parses the braced text form. Used in constant expressions, where a malformed
// text is a compile error.
constexpr GUID MakeGUID(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
        text[24] != '-' || text[37] != '}') {
        throw std::invalid_argument("GUID text must be {8-4-4-4-12}");
    }
    GUID id{};
    id.Data1 = static_cast<std::uint32_t>(detail::HexField(text, 1, 8));
    id.Data2 = static_cast<std::uint16_t>(detail::HexField(text, 10, 4));
    id.Data3 = static_cast<std::uint16_t>(detail::HexField(text, 15, 4));
    id.Data4[0] = static_cast<std::uint8_t>(detail::HexField(text, 20, 2));
    id.Data4[1] = static_cast<std::uint8_t>(detail::HexField(text, 22, 2));
    for (std::size_t i = 0; i < 6; ++i) id.Data4[2 + i] = static_cast<std::uint8_t>(detail::HexField(text, 25 + 2 * i, 2));
    return id;
}

}  // namespace common
