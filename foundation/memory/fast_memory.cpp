/*
 * Manages a realloc-grown byte block, changing size and capacity only once the storage is there.
 */
#include "foundation/memory/fast_memory.h"

#include <cstdlib>
#include <limits>

namespace memory {

CFastMemory::~CFastMemory() {
    std::free(m_data);
}

bool CFastMemory::Resize(std::uint32_t n) {
    // A size equal to the capacity also grows: at capacity 8, Resize(8) gives 16.
    if (n >= m_capacity) {
        const std::uint64_t capacity = static_cast<std::uint64_t>(m_capacity) + n;
        if (capacity > std::numeric_limits<std::uint32_t>::max())
            return false;
        // Zero arises only for Resize(0) on an empty block, which needs no storage.
        if (capacity != 0) {
            void* data = std::realloc(m_data, static_cast<std::size_t>(capacity));
            if (!data)
                return false;
            m_data = static_cast<std::uint8_t*>(data);
            m_capacity = static_cast<std::uint32_t>(capacity);
        }
    }
    m_size = n;
    return true;
}

}  // namespace memory
