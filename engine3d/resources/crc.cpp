/*
 * Fills a 256-entry table at construction, then uses one lookup per input byte to compute the
 * checksum.
 */
#include "engine3d/resources/crc.h"

namespace sealengine {

CCRC::CCRC() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int step = 0; step < 8; ++step)
            value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        m_table[i] = value;
    }
}

std::uint32_t CCRC::Compute(std::string_view bytes) const {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes)
        crc = m_table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    // Undoes the starting inversion for empty input, which gives 0.
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace sealengine
