#pragma once

#include <cstdint>

namespace memory {

// A growable array of 32-bit ints on the process heap. It grows by the
// requested count on top of its capacity and never shrinks.
class CFastIntVector {
public:
    CFastIntVector() = default;
    // The copy's capacity is exactly the source's count. When the heap cannot
    // provide it, the copy is empty.
    CFastIntVector(const CFastIntVector& other);
    CFastIntVector& operator=(const CFastIntVector&) = delete;
    // Frees the storage.
    virtual ~CFastIntVector();

    // Sets the count to n. When the capacity is below n, it becomes
    // capacity + n and the storage is reallocated (old ints kept, new ones not
    // initialised). False, with nothing changed, for a negative n, a capacity
    // beyond the int range or storage the heap cannot provide.
    bool Resize(int n);
    // Appends one int; false (and nothing stored) when the vector cannot grow.
    bool PushBack(std::int32_t value);

    // Null while nothing was allocated.
    std::int32_t* GetData() { return m_data; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }

private:
    std::int32_t* m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

}  // namespace memory
