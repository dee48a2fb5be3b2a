#include "platform/system/page_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

#include "platform/system/address_sanitizer.h"
#include "platform/system/heap_pages.h"

namespace platform::system {

namespace {

constexpr std::size_t kPage = std::size_t{4} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

CPageBuffer::CPageBuffer(CPageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0)) {}

CPageBuffer& CPageBuffer::operator=(CPageBuffer&& other) noexcept {
    if (this != &other) {
        Reset();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

bool CPageBuffer::Allocate(std::size_t size) {
    Reset();
    if (size == 0 || size > (SIZE_MAX >> 1))
        return false;
    // Under the address sanitizer every buffer comes from the heap, where it
    // watches the bytes past the end; so does a large one the heap set up
    // for large blocks holds, in huge pages it may have faulted in already.
    if (size < kLargeBytes || kAddressSanitizer || size <= LargestHeapBlock()) {
        m_data = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (m_data == nullptr)
            return false;
        m_size = size;
        return true;
    }
    // Whole pages; a last huge page at least half used is mapped whole, a
    // smaller tail stays in small pages rather than waste most of one.
    std::size_t mapped = (size + kPage - 1) & ~(kPage - 1);
    const std::size_t tail = mapped % kHugePage;
    if (tail >= kHugePage / 2)
        mapped += kHugePage - tail;
    // One huge page more than needed finds the boundary; both ends go back.
    void* raw = mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return false;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (base + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = start + mapped;
    if (start > base)
        munmap(raw, start - base);
    if (base + mapped + kHugePage > end)
        munmap(reinterpret_cast<void*>(end), base + mapped + kHugePage - end);
    // Advice only: where the kernel refuses, the buffer keeps small pages.
    madvise(reinterpret_cast<void*>(start), mapped, MADV_HUGEPAGE);
    m_data = reinterpret_cast<std::uint8_t*>(start);
    m_size = size;
    m_mapped = mapped;
    return true;
}

void CPageBuffer::Reset() {
    if (m_mapped != 0)
        munmap(m_data, m_mapped);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}

}  // namespace platform::system
