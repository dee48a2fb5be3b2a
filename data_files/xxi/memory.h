#pragma once

#include <cstdint>
#include <vector>

namespace xxi {

// An owned byte buffer.
class CMemory {
public:
    CMemory() = default;
    virtual ~CMemory() = default;

    void Free();

protected:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace xxi
