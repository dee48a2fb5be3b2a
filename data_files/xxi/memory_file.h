#pragma once

#include <cstddef>
#include <string>

#include "data_files/xxi/memory.h"

namespace xxi {

// A whole file held in memory with a read cursor.
class CMemoryFile : public CMemory {
public:
    // Reads the whole file; false when it cannot be read or is empty.
    bool Load(const std::string& path);
    // Drops the bytes; the cursor stands at the (empty) end.
    void Close();

    bool AtEnd() const { return m_cursor >= m_end; }
    // The byte at the cursor plus offset; 0 past the end.
    std::uint8_t Peek(std::size_t offset = 0) const;
    void Advance(std::size_t count = 1);
    void Rewind() { m_cursor = 0; }

protected:
    std::size_t m_cursor = 0;
    std::size_t m_end = 0;
};

}  // namespace xxi
