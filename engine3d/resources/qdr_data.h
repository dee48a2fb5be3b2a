#pragma once

#include <cstdint>
#include <string>

namespace sealengine {

// The per-byte transform of entry names in version 1 and 2 archives: an XOR
// with a value that no byte of Shift-JIS text takes, so no name byte turns
// into the terminator. Archives made with another value open, but their
// names match nothing.
inline constexpr std::uint8_t kQDRNameKey = 0xFD;

// One entry of the 3D data archive's table.
class CQDRData {
public:
    CQDRData() = default;
    CQDRData(std::uint32_t entryOffset, std::uint32_t entrySize, std::uint32_t entryKind, std::string link)
        : offset(entryOffset), size(entrySize), kind(entryKind), linkName(std::move(link)) {}
    virtual ~CQDRData() = default;
    CQDRData(const CQDRData&) = default;
    CQDRData& operator=(const CQDRData&) = default;

    // Where the body starts in the archive file.
    std::uint32_t offset = 0;
    // Bytes of a stored body.
    std::uint32_t size = 0;
    // 0: "ZLB" compressed body; 1 or 2: stored bytes; other: unreadable.
    std::uint32_t kind = 0;
    // The entry whose body this one shares; empty for a body of its own.
    std::string linkName;
};

}  // namespace sealengine
