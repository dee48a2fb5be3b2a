/*
 * Tests the processor feature queries and the working-set size, both on the running machine and on
 * supplied data. The feature decision takes the CPUID answers as a value, so a table can describe
 * processors other than the host. The memory figure is likewise computed from a statm text and a
 * page size passed as arguments, which leaves few expectations that depend on the machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/system/processor_features.h"

namespace {

using common::processor::CpuidAnswers;
using common::processor::HasLeaf1EdxBit;

// MMX, SSE and SSE2 belong to the x86-64 baseline, so the answers are known there. Elsewhere just
// the relation between two of them is checked.
TEST(ProcessorFeatures, X86_64AlwaysHasMmxSseSse2) {
#if defined(__x86_64__)
    EXPECT_TRUE(common::IsMMXSupported());
    EXPECT_TRUE(common::IsSSESupported());
    EXPECT_TRUE(common::IsSSE2Supported());
#else
    // SSE2 implies the older sets wherever CPUID exists.
    if (common::IsSSE2Supported())
        EXPECT_TRUE(common::IsSSESupported());
#endif
}

TEST(ProcessorFeatures, FeatureBitsOfOtherProcessors) {
    // The EDX masks are written out here instead of being built from the library's constants, so a
    // wrong bit number there fails the table.
    constexpr std::uint32_t kMMX = 1u << 23, kSSE = 1u << 25, kSSE2 = 1u << 26;
    struct Case {
        const char* processor;
        // In order: whether CPUID exists, the highest leaf it reports, and the EDX word of leaf 1.
        CpuidAnswers answers;
        bool mmx, sse, sse2;
    };
    const std::vector<Case> cases = {
        {"all three", {true, 13, kMMX | kSSE | kSSE2}, true, true, true},
        {"no SSE2", {true, 2, kMMX | kSSE}, true, true, false},
        {"MMX only", {true, 1, kMMX}, true, false, false},
        {"other bits only", {true, 1, ~(kMMX | kSSE | kSSE2)}, false, false, false},
        // The bits count only where leaf 1 exists, and only with CPUID.
        {"leaf 0 reports no leaves", {true, 0, kMMX | kSSE | kSSE2}, false, false, false},
        {"no CPUID", {false, 13, kMMX | kSSE | kSSE2}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processor);
        EXPECT_EQ(HasLeaf1EdxBit(c.answers, common::processor::kMMXBit), c.mmx);
        EXPECT_EQ(HasLeaf1EdxBit(c.answers, common::processor::kSSEBit), c.sse);
        EXPECT_EQ(HasLeaf1EdxBit(c.answers, common::processor::kSSE2Bit), c.sse2);
    }
}

TEST(ProcessorFeatures, WorkingSetInWholeMegabytes) {
    using common::processor::ResidentMegabytes;
    using common::processor::WholeMegabytes;
    EXPECT_EQ(WholeMegabytes(1048575), 0);
    EXPECT_EQ(WholeMegabytes(1048576), 1);
    EXPECT_EQ(WholeMegabytes(3 * 1048576 - 1), 2);
    // 2^64 - 1 bytes are 2^44 - 1 whole megabytes, too many for an int, so the result stops at the
    // largest int.
    EXPECT_EQ(WholeMegabytes(~0ull), 0x7FFFFFFF);
    // statm: total pages, then resident pages.
    EXPECT_EQ(ResidentMegabytes("9000 255 10 1 0 100 0\n", 4096), 0);  // 1044480 bytes
    EXPECT_EQ(ResidentMegabytes("9000 256 10 1 0 100 0\n", 4096), 1);
    // 512 pages of 65536 bytes are 33554432 bytes, or 32 MB. The fields after the second may be
    // absent.
    EXPECT_EQ(ResidentMegabytes("9000 512", 65536), 32);
    // Unreadable texts and page sizes give 0.
    EXPECT_EQ(ResidentMegabytes("", 4096), 0);
    EXPECT_EQ(ResidentMegabytes("9000", 4096), 0);
    EXPECT_EQ(ResidentMegabytes("9000 x", 4096), 0);
    EXPECT_EQ(ResidentMegabytes("-1 -1", 4096), 0);
    EXPECT_EQ(ResidentMegabytes("9000 256", 0), 0);
    // This page count times 4096 does not fit in 64 bits. The result is 0 here, not the largest
    // int.
    EXPECT_EQ(ResidentMegabytes("1 18446744073709551615", 4096), 0);
}

TEST(ProcessorFeatures, WorkingSetGrowsWithTouchedMemory) {
    const int before = common::GetWorkingSetSizeMB();
    EXPECT_GT(before, 0);
    // 64 MB written page by page become resident.
    std::vector<char> block(64u << 20);
    std::memset(block.data(), 1, block.size());
    const int after = common::GetWorkingSetSizeMB();
    // The slack of 4 MB allows for rounding in both readings and for other pages that leave memory
    // in between.
    EXPECT_GE(after, before + 60);
    // Reading the block after the second measurement keeps it in use until then.
    EXPECT_EQ(block[block.size() - 1], 1);
}

}  // namespace
