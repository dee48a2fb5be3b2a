#pragma once

#include <cstddef>
#include <cstdint>

// Zero-filled memory for big pixel buffers (surfaces, texture copies, decoded
// planes). Every first touch of a fresh 4 KiB page costs a fault, and a
// picture of a few megabytes touches hundreds of them; a buffer of at least
// kLargeBytes is therefore mapped straight from the system on a 2 MiB
// boundary and marked for transparent huge pages, so that the kernel backs
// it with a few large pages where it allows them, unless the heap was set up
// for large blocks (heap_pages.h), which then holds it in pages of that kind.
// Smaller buffers come from the heap. Either way the bytes start as zero and
// nothing is written to them before the owner does.
namespace platform::system {

class CPageBuffer {
public:
    // Buffers from this size on are mapped on their own.
    static constexpr std::size_t kLargeBytes = std::size_t{1} << 20;

    CPageBuffer() = default;
    ~CPageBuffer() { Reset(); }
    CPageBuffer(const CPageBuffer&) = delete;
    CPageBuffer& operator=(const CPageBuffer&) = delete;
    CPageBuffer(CPageBuffer&& other) noexcept;
    CPageBuffer& operator=(CPageBuffer&& other) noexcept;

    // Lets go of the earlier bytes, then holds `size` zero bytes. False (and
    // empty) for a size of 0 or when the memory cannot be had.
    bool Allocate(std::size_t size);
    void Reset();

    std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    // Mapped on its own (a large buffer, unless the address sanitizer watches
    // the heap or the heap takes large blocks).
    bool IsMapped() const { return m_mapped != 0; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;  // bytes mapped; 0 for a heap block
};

}  // namespace platform::system
