/*
 * Keeps one process-wide count of heap requests, which a benchmark reads before and after a
 * stretch of work to learn how many allocations that work made. The allocating functions replaced
 * here add one and then go to glibc's own __libc_ functions, while the releasing ones pass the
 * block to __libc_free uncounted. Blocks from new and from malloc thus come from the same
 * underlying heap. The replacements are not inline, so a second source file including them would
 * break the link.
 */
#pragma once

// Counts the heap allocations of the benchmark executable that includes this
// header (exactly one source file of an executable may include it): it
// replaces the global operator new and delete, and interposes malloc, calloc
// and realloc, which the page blocks use. Every allocation request counts,
// frees do not.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" {
// Forwarding to these names instead of to malloc and free keeps the replacements below from
// calling themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace allocbench {

// Constant-initialised, so requests made by static constructors before main are counted too.
inline std::atomic<std::uint64_t> g_allocations{0};

// Allocations requested so far.
inline std::uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

// Relaxed order is enough, since only the total matters and no other data is published through it.
inline void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

// Goes straight to glibc, because a detour through the malloc below would count one new as two. A
// size of 0 asks for 1 byte, so a null result means failure alone.
inline void* Allocate(std::size_t size) {
    Count();
    return __libc_malloc(size ? size : 1);
}

inline void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    Count();
    return __libc_memalign(static_cast<std::size_t>(alignment), size ? size : 1);
}

}  // namespace allocbench

extern "C" {
void* malloc(std::size_t size) noexcept {
    allocbench::Count();
    return __libc_malloc(size);
}
// Both factors are passed on unmultiplied, which leaves the overflow check of their product to
// glibc.
void* calloc(std::size_t count, std::size_t size) noexcept {
    allocbench::Count();
    return __libc_calloc(count, size);
}
// Adds one per call, even when the block can grow in place.
void* realloc(void* block, std::size_t size) noexcept {
    allocbench::Count();
    return __libc_realloc(block, size);
}
void free(void* block) noexcept {
    __libc_free(block);
}
}

void* operator new(std::size_t size) {
    if (void* block = allocbench::Allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* block = allocbench::Allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocbench::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocbench::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* block = allocbench::AllocateAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* block = allocbench::AllocateAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocbench::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocbench::AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept {
    __libc_free(block);
}
void operator delete[](void* block) noexcept {
    __libc_free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    __libc_free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    __libc_free(block);
}
// Aligned blocks need no release call of their own, as glibc frees memalign blocks like the
// others.
void operator delete(void* block, std::align_val_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    __libc_free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    __libc_free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    __libc_free(block);
}
