#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

// Runs `check` in a process started afresh for it (the test program run
// again for this test alone), which sets its heap up before anything else
// takes from it, as the program does: the tests before it in this process
// have taken from the heap as they pleased, and only the heap's first growth
// step is marked and faulted in ahead. `check` returns what went wrong, or
// nothing.
void ExpectInAFreshProcess(std::string (*check)()) {
    if (!platform::system::PrepareHeapForLargeBlocks())
        GTEST_SKIP() << "the heap is not ours to set up here (a sanitizer keeps its own)";
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The heap was set up above, first thing in this process too.
            const std::string fault = check();
            if (!fault.empty())
                std::fprintf(stderr, "%s\n", fault.c_str());
            std::_Exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// An 8 MiB block comes from the heap's own pages, marked for huge pages, and
// stays with the heap when freed.
std::string LargeBlockFromTheHeap() {
    const struct mallinfo2 before = mallinfo2();
    auto* block = static_cast<std::uint8_t*>(std::malloc(8 * kMiB));
    if (block == nullptr)
        return "no 8 MiB block";
    if (mallinfo2().hblks != before.hblks)
        return "an 8 MiB block was mapped on its own";
    block[0] = 1;
    block[8 * kMiB - 1] = 2;
    if (!HugePagesOffOnThisSystem() && HugePageEligibility(block + 4 * kMiB) != "1")
        return "the block is not marked for huge pages";
    std::free(block);
    if (mallinfo2().hblks != before.hblks || mallinfo2().fordblks < 8 * kMiB)
        return "the freed block left the heap";
    return {};
}

TEST(HeapPagesTest, BlocksOfMegabytesThenComeFromTheHeapMarkedForHugePages) {
    ExpectInAFreshProcess(&LargeBlockFromTheHeap);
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

// A block written at its ends only, while the threads may be faulting the
// same pages in: its huge pages all come into memory, and it keeps the bytes
// written.
std::string FirstPagesComeInAhead() {
    if (platform::system::LargestHeapBlock() != 32 * kMiB)
        return "the heap does not hand out blocks of up to 32 MiB";
    constexpr std::size_t kSize = 16 * kMiB;
    auto* block = static_cast<std::uint8_t*>(std::malloc(kSize));
    if (block == nullptr)
        return "no 16 MiB block";
    // A huge page comes in whole at a touch.
    const std::size_t written[] = {0, 1, kSize - 2, kSize - 1};
    for (std::size_t at : written)
        block[at] = static_cast<std::uint8_t>(at + 1);
    // The heap's first bytes before a 2 MiB boundary are not marked for
    // huge pages.
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + 2 * kMiB - 1) & ~(2 * kMiB - 1);
    const auto* huge = reinterpret_cast<const std::uint8_t*>(from);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(block) + kSize - from;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PagesOut(huge, length) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (PagesOut(huge, length) != 0)
        return "the block's huge pages were not faulted in within 10 s";
    for (std::size_t at : written)
        if (block[at] != static_cast<std::uint8_t>(at + 1))
            return "the byte at " + std::to_string(at) + " changed";
    std::free(block);
    return {};
}

TEST(HeapPagesTest, TheHeapsFirstPagesComeInAheadAndBlocksKeepTheirBytes) {
    ExpectInAFreshProcess(&FirstPagesComeInAhead);
}

}  // namespace
