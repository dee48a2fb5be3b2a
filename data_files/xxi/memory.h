#pragma once

#include <cstdint>
#include <vector>

namespace xxi {

// An owned byte buffer.
class CMemory {
public:
    CMemory() = default;
    virtual ~CMemory() = default;

    std::vector<std::uint8_t>& GetBytes() { return m_bytes; }
    const std::vector<std::uint8_t>& GetBytes() const { return m_bytes; }
    void Free();

protected:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace xxi
