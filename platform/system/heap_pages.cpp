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
// About what a game's first screen takes from the heap (its decoded
// pictures, the driver's window surface, textures and shader compiler): the
// whole first step.
constexpr std::size_t kFaultedAhead = kGrowthStep;
// Threads that touch those pages, each every so many huge pages, so that the
// heap's lowest pages, which the program takes first, come first.
constexpr unsigned kFaultThreads = 2;

std::atomic<std::size_t> g_largestBlock{0};

// A fresh page's first touch makes the kernel clear it; on a virtual machine
// whose host backs memory only when the guest first uses it, that costs up
// to about 2 ms a megabyte, on the thread that touches. The program spends
// its first tens of milliseconds loading libraries and the graphics driver
// with the other cores idle, so threads of their own touch the heap's first
// pages meanwhile (two clear about twice as fast as one). Each touch is an
// atomic add of zero: it changes no byte, not even one the program is
// writing at that moment. (Asking the kernel to fault the pages in,
// MADV_POPULATE_WRITE, would hold the address space's lock and stall every
// map the loading libraries make.) The heap is not trimmed until the last
// thread is done, so every page they touch stays mapped.
std::atomic<unsigned> g_faulting{0};

// Touches every page of the huge pages `first`, `first + stride`, ... of
// [begin, end).
void FaultIn(std::uintptr_t begin, std::uintptr_t end, unsigned first, unsigned stride) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (std::uintptr_t huge = begin + first * kHugePage; huge < end; huge += stride * kHugePage) {
        const std::uintptr_t last = std::min<std::uintptr_t>(end, huge + kHugePage);
        for (std::uintptr_t at = huge; at < last; at += page)
            __atomic_fetch_add(reinterpret_cast<unsigned char*>(at), 0, __ATOMIC_RELAXED);
    }
    if (g_faulting.fetch_sub(1, std::memory_order_acq_rel) == 1)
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
    const std::uintptr_t last = std::min<std::uintptr_t>(end, begin + kFaultedAhead);
    const unsigned threads = std::max(1u, std::min(kFaultThreads, std::thread::hardware_concurrency() / 2));
    g_faulting.fetch_add(threads + 1, std::memory_order_relaxed);
    for (unsigned i = 0; i < threads; ++i) {
        try {
            std::thread(FaultIn, begin, last, i, threads).detach();
        } catch (const std::system_error&) {
            // No thread to spare: the pages it would touch come at first use.
            g_faulting.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    if (g_faulting.fetch_sub(1, std::memory_order_acq_rel) == 1)
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    return true;
}

}  // namespace platform::system
