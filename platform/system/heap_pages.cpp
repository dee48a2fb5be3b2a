#include "platform/system/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/system/address_sanitizer.h"

namespace platform::system {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::uintptr_t kHugePage = 2 * kMiB;
constexpr std::size_t kLargestHeapBlock = 32 * kMiB;
constexpr std::size_t kGrowthStep = 64 * kMiB;

}  // namespace

bool PrepareHeapForLargeBlocks() {
    if (kAddressSanitizer)
        return false;
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) == 0 ||
        mallopt(M_TOP_PAD, static_cast<int>(kGrowthStep)) == 0 ||
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kGrowthStep)) == 0)
        return false;
    // A block larger than what the heap has left makes it grow by the step;
    // freeing it leaves that free space on top of the heap.
    void* block = std::malloc(kMiB);
    if (block == nullptr)
        return false;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    std::free(block);
    // The block lies in the break-grown heap only when the system let it grow.
    if (reinterpret_cast<std::uintptr_t>(block) >= end || begin >= end)
        return false;
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
}

}  // namespace platform::system
