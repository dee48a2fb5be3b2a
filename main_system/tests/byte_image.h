/*
 * Assembles expected file bytes through chained calls, each appending to one buffer and returning
 * the object, until Str or Size reads the result.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mainsystemtest {

// Builds the bytes of a settings file by hand, independent of the writers under test.
class ByteImage {
public:
    ByteImage& Text(const std::string& text) {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    ByteImage& CText(const std::string& text) { return Text(text).Byte(0); }
    ByteImage& Byte(std::uint8_t value) {
        m_bytes.push_back(value);
        return *this;
    }
    // Writes four bytes, lowest first, whatever the host's byte order: 258 becomes 02 01 00 00.
    // The unsigned copy gives negative values their two's complement bits, so -1 becomes four FF
    // bytes.
    ByteImage& Int(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        return *this;
    }
    ByteImage& Ints(std::initializer_list<std::int32_t> values) {
        for (std::int32_t value : values)
            Int(value);
        return *this;
    }
    std::string Str() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace mainsystemtest
