#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/system/heap_pages.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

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
        GTEST_SKIP() << "the heap is not ours to set up here (address sanitizer)";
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

}  // namespace
