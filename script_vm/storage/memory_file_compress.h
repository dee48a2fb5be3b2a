#pragma once

#include <cstdint>
#include <string>

#include "foundation/memory/fast_memory.h"

namespace kolm3vm {

// The compressed save container: 'G', 'D', two format bytes, the u32 size of
// the payload, then the payload as one zlib stream at level 1.
class CMemoryFileCompress {
public:
    static constexpr std::uint32_t kHeaderSize = 8;

    CMemoryFileCompress() = default;
    virtual ~CMemoryFileCompress() = default;

    // Readies the container for saves and loads; until then both fail.
    bool Init();
    // Compresses the bytes and writes the container, whole or not at all.
    bool Save(const std::string& path, const void* data, std::uint32_t size);
    // Reads a container into the destination block, sized to the stated payload.
    bool Load(memory::CFastMemory& destination, const std::string& path);
    // The same from a container already in memory.
    bool LoadFromBytes(memory::CFastMemory& destination, const std::uint8_t* bytes, std::uint32_t size);

private:
    std::uint8_t m_format1 = 1;
    std::uint8_t m_format2 = 1;
    bool m_ready = false;
};

// The largest size a zlib stream of compressedSize bytes can inflate to
// (deflate expands at most 1032:1); stated sizes above it are refused before
// anything is allocated.
std::uint64_t MaxInflatedSize(std::uint64_t compressedSize);

}  // namespace kolm3vm
