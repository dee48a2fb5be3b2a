#pragma once

#include <cstdint>
#include <string>

#include "foundation/memory/fast_memory.h"

namespace kolm3vm {

// A typed reader over a byte block it owns.
class CReadFile {
public:
    CReadFile() = default;
    virtual ~CReadFile() = default;
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;

    // The whole file, unchanged; the position goes to 0.
    bool Load(const std::string& path);
    // A copy of the bytes (none for a size of 0 or less); the position goes to 0.
    bool SetData(int size, const void* bytes);

    bool Read(void* destination, std::uint32_t n);
    bool ReadInt(std::int32_t& value);
    bool ReadFloat(float& value);
    // Up to the next 0 byte, which must lie inside the block; the position
    // moves past it. A failure leaves the position unchanged.
    bool ReadString(std::string& text);

    std::uint32_t GetPosition() const { return m_position; }
    void SetPosition(std::uint32_t position) { m_position = position; }
    std::uint32_t GetSize() const { return m_block.GetSize(); }
    std::uint32_t GetRemaining() const { return m_position < GetSize() ? GetSize() - m_position : 0; }
    // The block, for readers that fill it directly (the compressed container).
    memory::CFastMemory& GetBlock() { return m_block; }

private:
    memory::CFastMemory m_block;
    std::uint32_t m_position = 0;
};

}  // namespace kolm3vm
