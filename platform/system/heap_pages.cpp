#include "platform/system/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/system/address_sanitizer.h"

namespace platform::system {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::uintptr_t kHugePage = 2 * kMiB;
constexpr std::size_t kLargestHeapBlock = 32 * kMiB;
constexpr std::size_t kGrowthStep = 64 * kMiB;
constexpr std::size_t kTrimThreshold = 2 * kGrowthStep;
// About what a game's first screen takes from the heap: its decoded
// pictures, the driver's textures and the driver's shader compiler.
constexpr std::size_t kFaultedAhead = 40 * kMiB;

std::atomic<std::size_t> g_largestBlock{0};

// A fresh page's first touch makes the kernel clear it; on a virtual machine
// whose host backs memory only when the guest first uses it, that costs up
// to about 2 ms a megabyte, on the thread that touches. The program spends
// its first tens of milliseconds loading libraries and the graphics driver
// with the other cores idle, so a thread of its own touches the heap's first
// pages meanwhile. Each touch is an atomic add of zero: it changes no byte,
// not even one the program is writing at that moment. (Asking the kernel to
// fault the pages in, MADV_POPULATE_WRITE, would hold the address space's
// lock and stall every map the loading libraries make.) The heap is not
// trimmed until the thread is done, so every page it touches stays mapped.
void FaultIn(std::uintptr_t begin, std::uintptr_t end) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (std::uintptr_t at = begin; at < end; at += page)
        __atomic_fetch_add(reinterpret_cast<unsigned char*>(at), 0, __ATOMIC_RELAXED);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
}

}  // namespace

std::size_t LargestHeapBlock() {
    return g_largestBlock.load(std::memory_order_relaxed);
}

bool PrepareHeapForLargeBlocks() {
    if (kAddressSanitizer)
        return false;
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) == 0 ||
        mallopt(M_TOP_PAD, static_cast<int>(kGrowthStep)) == 0 ||
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold)) == 0)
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
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0)
        return false;
    g_largestBlock.store(kLargestHeapBlock, std::memory_order_relaxed);
    // No trimming (a threshold past any heap) until the pages are touched.
    mallopt(M_TRIM_THRESHOLD, -1);
    try {
        std::thread(FaultIn, begin, std::min<std::uintptr_t>(end, begin + kFaultedAhead)).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the pages come at first touch.
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    }
    return true;
}

}  // namespace platform::system
