#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kolm3vm {

// The byte block of a page. It grows by the requested size on top of its
// capacity (so repeated growth roughly doubles) and never shrinks; a size
// below the capacity is set without a call, which the call path of the run
// loop relies on.
//
// It also remembers the length of the text it holds (the bytes before the
// first NUL) once that is known, so that appending to a long text does not
// scan it again. Every access that may write the bytes forgets the length;
// a pointer taken for writing is meant for writes before the next operation
// on the page.
class CPageBlock {
public:
    CPageBlock() = default;
    ~CPageBlock() { std::free(m_data); }
    CPageBlock(const CPageBlock&) = delete;
    CPageBlock& operator=(const CPageBlock&) = delete;

    // Sets the size to n bytes. When n is not below the capacity, the capacity
    // becomes capacity + n and the storage is reallocated to it (old bytes
    // kept, new bytes not initialised). False, with nothing changed, when the
    // new capacity does not fit 32 bits or the heap cannot provide it.
    bool Resize(std::uint32_t n) {
        m_textLength = kUnknownLength;
        if (n < m_capacity) [[likely]] {
            m_size = n;
            return true;
        }
        return Grow(n);
    }

    // Resize for a size below the capacity; the data, for writes.
    std::uint8_t* SetSizeWithinCapacity(std::uint32_t n) {
        m_textLength = kUnknownLength;
        m_size = n;
        return m_data;
    }

    // Null while nothing was allocated.
    std::uint8_t* GetData() {
        m_textLength = kUnknownLength;
        return m_data;
    }
    const std::uint8_t* GetData() const { return m_data; }
    std::uint32_t GetSize() const { return m_size; }
    std::uint32_t GetCapacity() const { return m_capacity; }

    // The bytes before the first NUL inside the size (the size when there is none).
    std::uint32_t GetTextLength() const {
        if (m_textLength == kUnknownLength) [[unlikely]]
            m_textLength = ScanText();
        return m_textLength;
    }
    // After a write of a text of n bytes and its NUL at byte n (n below the size).
    void SetTextLength(std::uint32_t n) { m_textLength = n; }

private:
    static constexpr std::uint32_t kUnknownLength = 0xFFFFFFFFu;

    __attribute__((noinline)) bool Grow(std::uint32_t n) {
        const std::uint64_t capacity = static_cast<std::uint64_t>(m_capacity) + n;
        if (capacity > 0xFFFFFFFFu)
            return false;
        if (capacity != 0) {
            void* data = std::realloc(m_data, static_cast<std::size_t>(capacity));
            if (!data)
                return false;
            m_data = static_cast<std::uint8_t*>(data);
            m_capacity = static_cast<std::uint32_t>(capacity);
        }
        m_size = n;
        return true;
    }
    std::uint32_t ScanText() const {
        if (!m_data || m_size == 0)
            return 0;
        const void* nul = std::memchr(m_data, 0, m_size);
        return nul ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - m_data) : m_size;
    }

    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
    mutable std::uint32_t m_textLength = kUnknownLength;
};

}  // namespace kolm3vm
