#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/processor_features.h"

namespace {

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

TEST(ProcessorFeatures, WorkingSetGrowsWithTouchedMemory) {
    const int before = common::GetWorkingSetSizeMB();
    EXPECT_GT(before, 0);
    // 64 MB written page by page become resident.
    std::vector<char> block(64u << 20);
    std::memset(block.data(), 1, block.size());
    const int after = common::GetWorkingSetSizeMB();
    EXPECT_GE(after, before + 60);
    EXPECT_EQ(block[block.size() - 1], 1);
}

}  // namespace
