/*
 * Manages a malloc block of ints whose count and capacity are tracked apart. Growth goes through
 * Resize, which PushBack calls for one more element before storing it.
 */
#include "foundation/memory/fast_int_vector.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace memory {

CFastIntVector::CFastIntVector(const CFastIntVector& other) {
    if (other.m_count == 0)
        return;
    const std::size_t bytes = static_cast<std::size_t>(other.m_count) * sizeof(std::int32_t);
    m_data = static_cast<std::int32_t*>(std::malloc(bytes));
    // The members keep their empty defaults until the block exists.
    if (!m_data)
        return;
    std::memcpy(m_data, other.m_data, bytes);
    m_count = other.m_count;
    m_capacity = other.m_count;
}

CFastIntVector::~CFastIntVector() {
    std::free(m_data);
}

bool CFastIntVector::Resize(int n) {
    if (n < 0)
        return false;
    if (m_capacity < n) {
        // Added in 64 bits so the sum cannot overflow before the range test. With capacity 4,
        // Resize(5) gives 9.
        const std::int64_t capacity = static_cast<std::int64_t>(m_capacity) + n;
        if (capacity > std::numeric_limits<int>::max())
            return false;
        const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(std::int32_t);
        // A failed realloc leaves the old block valid, so m_data is replaced after the check.
        void* data = std::realloc(m_data, bytes);
        if (!data)
            return false;
        m_data = static_cast<std::int32_t*>(data);
        m_capacity = static_cast<int>(capacity);
    }
    m_count = n;
    return true;
}

bool CFastIntVector::PushBack(std::int32_t value) {
    // Keeps m_count + 1 from overflowing.
    if (m_count == std::numeric_limits<int>::max())
        return false;
    if (!Resize(m_count + 1))
        return false;
    m_data[m_count - 1] = value;
    return true;
}

}  // namespace memory
