/*
 * Pins down the contracts of small shared building blocks: the reference-counted memory block, the
 * string wrapper, GUID parsing and ordering, and the critical section. Each test builds its own
 * objects, so order does not matter. Most memory tests hold their block in a guard that releases
 * it; the one on reference counting does so by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/threads/critical_section.h"
#include "foundation/contracts/guid.h"
#include "foundation/memory/i_memory.h"
#include "foundation/text/string_wrapper.h"

namespace {

// Owns the reference that CreateMemory returns, so a failed ASSERT does not leak the block.
struct NewMemory {
    IMemory* block = common::CreateMemory();
    ~NewMemory() {
        if (block) block->Release();
    }
};

}  // namespace

TEST(Memory, EmptyBlockHasNoBuffer) {
    NewMemory m;
    EXPECT_EQ(m.block->GetBuffer(), nullptr);
    EXPECT_EQ(m.block->GetSize(), 0);
    ASSERT_TRUE(m.block->Alloc(4));
    m.block->Clear();
    EXPECT_EQ(m.block->GetBuffer(), nullptr);
    // A size of 0 succeeds but still gives no buffer, so callers cannot take null as failure.
    ASSERT_TRUE(m.block->Alloc(0));
    EXPECT_EQ(m.block->GetBuffer(), nullptr);
    EXPECT_EQ(m.block->GetSize(), 0);
}

TEST(Memory, AllocZeroesAndResizeKeepsPrefix) {
    NewMemory m;
    ASSERT_TRUE(m.block->Alloc(4));
    std::memcpy(m.block->GetBuffer(), "\x01\x02\x03\x04", 4);
    ASSERT_TRUE(m.block->Resize(8));
    const std::uint8_t grown[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(m.block->GetBuffer(), grown, 8), 0);
    ASSERT_TRUE(m.block->Resize(2));
    EXPECT_EQ(m.block->GetSize(), 2);
    EXPECT_EQ(m.block->GetBuffer()[1], 2);
    // The block still holds 1 and 2 here, so Alloc has to zero old contents, unlike Resize.
    ASSERT_TRUE(m.block->Alloc(16));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.block->GetBuffer()[i], 0) << i;
}

TEST(Memory, NegativeSizesChangeNothing) {
    NewMemory m;
    ASSERT_TRUE(m.block->Alloc(3));
    m.block->GetBuffer()[0] = 7;
    EXPECT_FALSE(m.block->Alloc(-1));
    EXPECT_FALSE(m.block->Resize(-1));
    EXPECT_EQ(m.block->GetSize(), 3);
    EXPECT_EQ(m.block->GetBuffer()[0], 7);
}

TEST(Memory, ReleaseCountsDown) {
    IMemory* block = common::CreateMemory();
    // A new block starts with one reference, hence 2.
    EXPECT_EQ(block->AddRef(), 2);
    EXPECT_EQ(block->Release(), 1);
    EXPECT_EQ(block->Release(), 0);  // destroyed; ASan/valgrind would flag a leak otherwise
}

TEST(StringWrapper, NullSetEmpties) {
    common::CStringWrapper s("abc");
    s.Set(nullptr);
    EXPECT_STREQ(s.Get(), "");
    s.Set("xyz");
    EXPECT_STREQ(s.Get(), "xyz");
}

TEST(Guid, ParsesComparesAndPrints) {
    // Being constexpr, the text is parsed at compile time.
    constexpr GUID a = common::MakeGUID("{B995A758-BFB0-4F7A-9F17-D23A0FB48A08}");
    EXPECT_EQ(a.Data1, 0xB995A758u);
    EXPECT_EQ(a.Data2, 0xBFB0);
    EXPECT_EQ(a.Data3, 0x4F7A);
    EXPECT_EQ(a.Data4[0], 0x9F);
    EXPECT_EQ(a.Data4[7], 0x08);
    EXPECT_EQ(common::GUIDToString(a), "{B995A758-BFB0-4F7A-9F17-D23A0FB48A08}");
    GUID b = a;
    EXPECT_TRUE(common::GUIDEquals(a, b));
    b.Data4[7] = 0x09;  // differs only in the last byte
    EXPECT_FALSE(common::GUIDEquals(a, b));
    common::GUIDLess less;
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
    // An ordering must be strict: ordered containers treat two keys as equal when neither is less.
    EXPECT_FALSE(less(a, a));
}

TEST(CriticalSection, NestedLocksInOneThreadDoNotBlock) {
    thread::CCriticalSection section;
    thread::CCriticalLock outer(&section);
    {
        // The same thread enters again while outer holds the section; a non-recursive lock would
        // hang here.
        thread::CCriticalLock inner(&section);
        inner.Unlock();
        inner.Unlock();  // a second Unlock does nothing
    }
    outer.Unlock();
}
