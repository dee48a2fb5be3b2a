#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fileimage {

// Builds a little-endian byte image in an owned, growing vector. Raw byte runs
// (single bytes, a bool as 0 or 1, a float's IEEE bits) are appended to
// GetVector() directly; the finished vector goes to a file or a compressor.
class CFileImageMaker {
public:
    CFileImageMaker() = default;
    virtual ~CFileImageMaker() = default;

    // Four bytes, lowest first.
    void WriteInt(std::int32_t value);
    // The text's bytes and one 0 byte.
    void WriteString(std::string_view text);
    // The text's bytes with neither terminator nor length.
    void WriteStringBody(std::string_view text);

    std::vector<std::uint8_t>& GetVector() { return m_vector; }

private:
    std::vector<std::uint8_t> m_vector;
};

}  // namespace fileimage
