/*
 * Takes CPageBuffer through allocation, reuse, moves and refused sizes. The sizes lie on both
 * sides of kLargeBytes, and the checks on mapping and alignment depend on which kind of memory the
 * buffer reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/system/page_buffer.h"
#include "platform/tests/heap_test_sizes.h"

using platform::system::CPageBuffer;

namespace {

using heaptest::kMiB;

bool AllZero(const CPageBuffer& buffer) {
    return std::all_of(buffer.Data(), buffer.Data() + buffer.Size(), [](std::uint8_t b) { return b == 0; });
}

class PageBufferSizes : public testing::TestWithParam<std::size_t> {};

// Heap and mapped sizes, with a small and a large tail past the last 2 MiB.
TEST_P(PageBufferSizes, HoldsZeroBytesThatCanAllBeWrittenAndAgainAfterReuse) {
    const std::size_t size = GetParam();
    CPageBuffer buffer;
    // The second round allocates over a buffer just filled with 0xA5, so the zero check also
    // covers reused memory.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(buffer.Allocate(size));
        ASSERT_EQ(buffer.Size(), size);
        EXPECT_TRUE(AllZero(buffer));
        std::fill(buffer.Data(), buffer.Data() + size, std::uint8_t{0xA5});
        EXPECT_EQ(buffer.Data()[size - 1], 0xA5);
    }
    if (size < CPageBuffer::kLargeBytes) {
        EXPECT_FALSE(buffer.IsMapped());
    }
    // A large buffer is not required to be mapped, but one that is must start on a 2 MiB boundary.
    if (buffer.IsMapped()) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Data()) % (2 * kMiB), 0u);
    }
    CPageBuffer moved(std::move(buffer));
    // A moved-from buffer must be empty with a null pointer, and the bytes must go along with the
    // move.
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(moved.Size(), size);
    EXPECT_EQ(moved.Data()[0], 0xA5);
    buffer = std::move(moved);
    EXPECT_EQ(buffer.Size(), size);
    EXPECT_TRUE(moved.Empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageBufferSizes,
                         testing::Values(std::size_t{1}, CPageBuffer::kLargeBytes - 1,
                                         CPageBuffer::kLargeBytes, 2 * kMiB + 100, 3 * kMiB + 5, 8 * kMiB));

TEST(PageBufferTest, NothingAndTheImpossibleAreRefusedEmpty) {
    CPageBuffer buffer;
    // Held first, so that the refusal of 0 is seen to give up the earlier block too.
    ASSERT_TRUE(buffer.Allocate(16));
    EXPECT_FALSE(buffer.Allocate(0));
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_FALSE(buffer.Allocate(SIZE_MAX - 4096));
    EXPECT_TRUE(buffer.Empty());
}

}  // namespace
