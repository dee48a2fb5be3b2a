#pragma once

#include <cstdint>
#include <string>

#include "foundation/memory/fast_memory.h"

namespace kolm3vm {

// A growable byte block with whole-file load and save.
class CMemoryFile {
public:
    CMemoryFile() = default;
    virtual ~CMemoryFile() = default;
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    // The whole file into the block.
    bool Load(const std::string& path);
    // The whole block into the file, written whole or not at all.
    bool Save(const std::string& path) const;

    bool Resize(std::uint32_t size) { return m_block.Resize(size); }
    std::uint8_t* GetData() { return m_block.GetData(); }
    const std::uint8_t* GetData() const { return m_block.GetData(); }
    std::uint32_t GetSize() const { return m_block.GetSize(); }
    memory::CFastMemory& GetBlock() { return m_block; }

private:
    memory::CFastMemory m_block;
};

}  // namespace kolm3vm
