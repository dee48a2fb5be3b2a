#pragma once

#include <cstddef>
#include <cstdint>

namespace decodecg {

// The bytes of an image file with bounds-checked little-endian reads: every
// offset and size from a header is checked in 64 bits before it is used.
struct InputBytes {
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0;

    // True when [offset, offset + count) lies inside the input.
    bool Holds(std::int64_t offset, std::int64_t count) const {
        return offset >= 0 && count >= 0 && offset <= size && count <= size - offset;
    }
    std::uint8_t U8(std::int64_t offset) const { return data[offset]; }
    std::uint16_t U16(std::int64_t offset) const {
        return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
    }
    std::uint32_t U32(std::int64_t offset) const {
        return static_cast<std::uint32_t>(data[offset]) |
               (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(data[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(data[offset + 3]) << 24);
    }
    std::int32_t I32(std::int64_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
};

}  // namespace decodecg
