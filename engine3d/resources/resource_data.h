#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory/i_memory.h"

namespace sealengine {

// The bytes of one loaded file: an archive block or a loose file's bytes,
// never both.
class CResourceData {
public:
    CResourceData() = default;
    virtual ~CResourceData();
    CResourceData(const CResourceData&) = delete;
    CResourceData& operator=(const CResourceData&) = delete;

    // The block's bytes, else the vector's, else null.
    const std::uint8_t* GetData() const;
    std::size_t GetSize() const;

    // Takes over the caller's reference; drops what was held.
    void SetMemory(IMemory* memory);
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }
    void Reset();

private:
    IMemory* m_memory = nullptr;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace sealengine
