/*
 * Pins the growth rules of three blocks: CFastMemory, CFastIntVector and the shared IMemory block.
 * When the two fast blocks grow, the new capacity is the old one plus the request, and a failed
 * growth must leave size, capacity and data as they were. Growth to an impossible size is tested
 * directly; real heap failure runs in a child process whose address space is capped, so that the
 * cap does not reach the other tests.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/memory/fast_int_vector.h"
#include "foundation/memory/fast_memory.h"
#include "foundation/memory/i_memory.h"

namespace {

// Caps the address space of this (child) process a little above what it uses
// now, so that a large allocation really fails.
void LimitAddressSpace() {
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The first number in statm is the process's total size in pages; if it cannot be read, 0
        // leaves a cap of 64 MiB.
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    // 64u << 20 adds 64 MiB, enough for the small blocks and far below the 1 GiB and more that the
    // tests ask for.
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
    rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
}

}  // namespace

TEST(FastMemory, GrowsByTheRequestOnTopOfTheCapacity) {
    memory::CFastMemory block;
    ASSERT_TRUE(block.Resize(0));
    EXPECT_EQ(block.GetData(), nullptr);
    EXPECT_EQ(block.GetCapacity(), 0u);

    ASSERT_TRUE(block.Resize(10));
    ASSERT_NE(block.GetData(), nullptr);
    EXPECT_EQ(block.GetCapacity(), 10u);
    std::memcpy(block.GetData(), "0123456789", 10);

    ASSERT_TRUE(block.Resize(10));  // equality grows
    // 10 held plus 10 asked for makes 20, while the size is just the 10 asked for.
    EXPECT_EQ(block.GetCapacity(), 20u);
    EXPECT_EQ(block.GetSize(), 10u);
    EXPECT_EQ(std::memcmp(block.GetData(), "0123456789", 10), 0);

    ASSERT_TRUE(block.Resize(5));  // never shrinks
    EXPECT_EQ(block.GetCapacity(), 20u);
    EXPECT_EQ(block.GetSize(), 5u);
    ASSERT_TRUE(block.Resize(0));
    EXPECT_EQ(block.GetSize(), 0u);
    EXPECT_EQ(block.GetCapacity(), 20u);
}

TEST(FastMemory, CapacityBeyond32BitsFailsWithoutChange) {
    memory::CFastMemory block;
    ASSERT_TRUE(block.Resize(1));
    block.GetData()[0] = 0x5A;
    const std::uint8_t* data = block.GetData();
    EXPECT_FALSE(block.Resize(0xFFFFFFFFu));  // 1 + 0xFFFFFFFF does not fit
    EXPECT_EQ(block.GetSize(), 1u);
    EXPECT_EQ(block.GetCapacity(), 1u);
    EXPECT_EQ(block.GetData(), data);
    EXPECT_EQ(block.GetData()[0], 0x5A);
}

TEST(FastMemoryDeathTest, HeapFailureIsReported) {
    // 16 + 0x7FFFFFF0 is 0x80000000, which still fits 32 bits, so this failure comes from the heap
    // and not from the range check. _exit carries the verdict out as the exit code without running
    // the test program's own shutdown in the child.
    EXPECT_EXIT(
        {
            LimitAddressSpace();
            memory::CFastMemory block;
            const bool small = block.Resize(16);
            const bool huge = block.Resize(0x7FFFFFF0u);
            _exit(small && !huge && block.GetSize() == 16 && block.GetCapacity() == 16 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FastIntVector, GrowthFollowsTheRequestedCounts) {
    memory::CFastIntVector v;
    ASSERT_TRUE(v.Resize(4));
    EXPECT_EQ(v.GetCapacity(), 4);
    ASSERT_TRUE(v.Resize(4));  // equality does not grow
    EXPECT_EQ(v.GetCapacity(), 4);
    ASSERT_TRUE(v.Resize(5));
    EXPECT_EQ(v.GetCapacity(), 9);
    EXPECT_EQ(v.GetCount(), 5);

    memory::CFastIntVector pushed;
    // Push n asks for n elements: 0 + 1 = 1, 1 + 2 = 3, the third fits in 3, then 3 + 4 = 7.
    const int expectedCapacity[] = {1, 3, 3, 7};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pushed.PushBack(100 + i));
        EXPECT_EQ(pushed.GetCapacity(), expectedCapacity[i]) << "after push " << i + 1;
    }
    ASSERT_EQ(pushed.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pushed.GetData()[i], 100 + i);
}

TEST(FastIntVector, CopyHasExactlyTheCountAsCapacity) {
    memory::CFastIntVector source;
    ASSERT_TRUE(source.Resize(4));
    ASSERT_TRUE(source.Resize(3));
    ASSERT_TRUE(source.Resize(5));  // capacity 9, count 5
    ASSERT_TRUE(source.Resize(3));
    ASSERT_EQ(source.GetCapacity(), 9);
    for (int i = 0; i < 3; ++i)
        source.GetData()[i] = -i - 1;

    memory::CFastIntVector copy(source);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetCapacity(), 3);
    // Separate storage, so changing or freeing one does not touch the other.
    ASSERT_NE(copy.GetData(), source.GetData());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy.GetData()[i], -i - 1);

    memory::CFastIntVector empty;
    memory::CFastIntVector emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);
    EXPECT_EQ(emptyCopy.GetCapacity(), 0);
}

TEST(FastIntVector, ImpossibleSizesFailWithoutChange) {
    memory::CFastIntVector v;
    ASSERT_TRUE(v.PushBack(42));
    EXPECT_FALSE(v.Resize(-1));
    EXPECT_FALSE(v.Resize(INT_MAX));  // capacity 1 + INT_MAX overflows
    EXPECT_EQ(v.GetCount(), 1);
    EXPECT_EQ(v.GetCapacity(), 1);
    EXPECT_EQ(v.GetData()[0], 42);
}

TEST(FastIntVectorDeathTest, HeapFailureIsReported) {
    EXPECT_EXIT(
        {
            LimitAddressSpace();
            memory::CFastIntVector v;
            const bool pushed = v.PushBack(7);
            const bool huge = v.Resize(1 << 28);  // 1 GiB of ints
            _exit(pushed && !huge && v.GetCount() == 1 && v.GetCapacity() == 1 && v.GetData()[0] == 7 ? 0
                                                                                                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The shared byte block must hand out zero bytes wherever it grows, even into
// storage it kept from before.
TEST(MemoryBlock, GrowingAgainGivesZeroBytes) {
    IMemory* block = common::CreateMemory();
    ASSERT_TRUE(block->Alloc(8));
    std::memset(block->GetBuffer(), 0xFF, 8);
    ASSERT_TRUE(block->Resize(2));
    // The storage from Alloc(8) may still hold 0xFF in bytes 2 to 7, so growing back has to clear
    // them.
    ASSERT_TRUE(block->Resize(8));
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(block->GetBuffer()[i], 0) << i;
    // Clearing must not let old bytes return either.
    block->Clear();
    ASSERT_TRUE(block->Resize(4));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block->GetBuffer()[i], 0) << i;
    // The block came from CreateMemory and goes back through Release, not delete.
    block->Release();
}
