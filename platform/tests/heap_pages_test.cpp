#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/heap_pages.h"
#include "platform/tests/heap_test_sizes.h"

namespace {

using heaptest::kMiB;

// The "THPeligible" line of the mapping that holds `address`; empty when the
// kernel does not say.
std::string HugePageEligibility(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        if (std::istringstream(line) >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0)
            return line.substr(line.find_last_of(' ') + 1);
    }
    return {};
}

bool HugePagesOffOnThisSystem() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return text.empty() || text.find("[never]") != std::string::npos;
}

TEST(HeapPagesTest, BlocksOfMegabytesThenComeFromTheHeapMarkedForHugePages) {
    if (!platform::system::PrepareHeapForLargeBlocks())
        GTEST_SKIP() << "the heap is not ours to set up here (a sanitizer keeps its own)";
    const struct mallinfo2 before = mallinfo2();
    auto* block = static_cast<std::uint8_t*>(std::malloc(8 * kMiB));
    ASSERT_NE(block, nullptr);
    const struct mallinfo2 during = mallinfo2();
    EXPECT_EQ(during.hblks, before.hblks) << "an 8 MiB block was mapped on its own";
    block[0] = 1;
    block[8 * kMiB - 1] = 2;
    if (!HugePagesOffOnThisSystem()) {
        EXPECT_EQ(HugePageEligibility(block + 4 * kMiB), "1");
    }
    std::free(block);
    // Freed, the block stays with the heap for the next one.
    EXPECT_EQ(mallinfo2().hblks, before.hblks);
    EXPECT_GE(mallinfo2().fordblks, 8 * kMiB);
}

// Pages of [from, from + length) not yet in memory.
std::size_t PagesOut(const std::uint8_t* from, std::size_t length) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(from) + length) & ~(page - 1);
    std::vector<unsigned char> in((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0)
        return in.size();
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) == 0; }));
}

TEST(HeapPagesTest, TheHeapsFirstPagesComeInAheadAndBlocksKeepTheirBytes) {
    if (!platform::system::PrepareHeapForLargeBlocks())
        GTEST_SKIP() << "the heap is not ours to set up here (a sanitizer keeps its own)";
    EXPECT_EQ(platform::system::LargestHeapBlock(), 32 * kMiB);
    // Written at once, while the thread may be faulting the same pages in.
    constexpr std::size_t kSize = 16 * kMiB;
    auto* block = static_cast<std::uint8_t*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    // Written at its ends only (a huge page comes in whole at a touch).
    const std::size_t written[] = {0, 1, kSize - 2, kSize - 1};
    for (std::size_t at : written)
        block[at] = static_cast<std::uint8_t>(at + 1);
    // The rest of the block is never touched here, yet its huge pages come
    // into memory (the heap's first bytes before a 2 MiB boundary are not
    // marked for them).
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + 2 * kMiB - 1) & ~(2 * kMiB - 1);
    const auto* huge = reinterpret_cast<const std::uint8_t*>(from);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(block) + kSize - from;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PagesOut(huge, length) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(PagesOut(huge, length), 0u) << "the block's huge pages were not faulted in within 10 s";
    for (std::size_t at : written)
        EXPECT_EQ(block[at], static_cast<std::uint8_t>(at + 1)) << at;
    std::free(block);
}

}  // namespace
