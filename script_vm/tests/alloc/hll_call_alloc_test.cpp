// A library call with only plain arguments allocates nothing. This program
// replaces the global operator new and the C allocators to count
// allocations, which is why it is not part of the other script_vm tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../hll_test_support.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// The page blocks grow with realloc: the C allocators count as well, except
// under AddressSanitizer, which owns them (operator new still counts there).
#if defined(__SANITIZE_ADDRESS__)
namespace {
void* RawAllocate(std::size_t size) noexcept {
    return std::malloc(size);
}
void RawFree(void* block) noexcept {
    std::free(block);
}
}  // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
    ++g_allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    ++g_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
    ++g_allocations;
    return __libc_realloc(block, size);
}
void free(void* block) noexcept {
    __libc_free(block);
}
}
namespace {
void* RawAllocate(std::size_t size) noexcept {
    return __libc_malloc(size);
}
void RawFree(void* block) noexcept {
    __libc_free(block);
}
}  // namespace
#endif

namespace {

void* CountedAllocate(std::size_t size) noexcept {
    ++g_allocations;
    return RawAllocate(size ? size : 1);
}

// Out of line, so that the compiler does not pair an inlined new with free.
[[gnu::noinline]] void FreeBlock(void* block) noexcept {
    RawFree(block);
}

}  // namespace

// Every form that pairs with another, so that each block goes back the way
// it came (the aligned forms are left to the library as a set).
void* operator new(std::size_t size) {
    if (void* block = CountedAllocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}

void operator delete(void* block) noexcept {
    FreeBlock(block);
}

void operator delete[](void* block) noexcept {
    FreeBlock(block);
}

void operator delete(void* block, std::size_t) noexcept {
    FreeBlock(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    FreeBlock(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    FreeBlock(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    FreeBlock(block);
}

namespace {

bool Plain(int, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    *result = arguments[0] + arguments[1] + arguments[2];
    return true;
}

class HllCallAllocation : public hlltest::HllFixture {};

TEST_F(HllCallAllocation, APlainCallAllocatesNothing) {
    hlltest::ScopedDispatcher library("Math", &Plain);
    ASSERT_TRUE(StartLabelled(R"(
.hll Math int Sum int float bool
.function void main
    PUSH 1
    PUSH 2
    PUSH 3
call:
    CALLHLL hll:Math.Sum
done:
    RETURN
.main main
)"));
    RunTo("call");
    const long before = g_allocations.load();
    m_vm->ExecuteInstruction();
    const long allocations = g_allocations.load() - before;
    ASSERT_TRUE(Reached("done"));
    EXPECT_EQ(Top(), 6);
    EXPECT_EQ(allocations, 0);

    // The count does see allocations.
    ::operator delete(::operator new(4));
    EXPECT_EQ(g_allocations.load() - before, 1);
#if !defined(__SANITIZE_ADDRESS__)
    void* volatile block = std::malloc(4);
    std::free(block);
    EXPECT_EQ(g_allocations.load() - before, 2);
#endif
}

}  // namespace
