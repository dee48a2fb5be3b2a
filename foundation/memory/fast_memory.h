#pragma once

#include <cstdint>

namespace memory {

// A growable byte block on the process heap. It grows by the requested size on
// top of its capacity (so repeated growth roughly doubles) and never shrinks.
class CFastMemory {
public:
    CFastMemory() = default;
    // Frees the storage.
    virtual ~CFastMemory();
    CFastMemory(const CFastMemory&) = delete;
    CFastMemory& operator=(const CFastMemory&) = delete;

    // Sets the size to n bytes. When n is not below the capacity, the capacity
    // becomes capacity + n and the storage is reallocated to it (old bytes
    // kept, new bytes not initialised). False, with nothing changed, when the
    // new capacity does not fit 32 bits or the heap cannot provide it.
    bool Resize(std::uint32_t n);

    // Null while nothing was allocated.
    std::uint8_t* GetData() { return m_data; }
    const std::uint8_t* GetData() const { return m_data; }
    std::uint32_t GetSize() const { return m_size; }
    std::uint32_t GetCapacity() const { return m_capacity; }

private:
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

}  // namespace memory
