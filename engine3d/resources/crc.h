#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sealengine {

// The standard CRC-32 (reflected polynomial 0xEDB88320, as zlib's).
class CCRC {
public:
    CCRC();
    virtual ~CCRC() = default;

    std::uint32_t Compute(std::string_view bytes) const;

private:
    std::uint32_t m_table[256];
};

}  // namespace sealengine
