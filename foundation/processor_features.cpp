/*
 * Asks the processor for feature bits through CPUID and the Linux proc file system for the memory
 * in use. Each call queries afresh, and a query that cannot be answered yields false or 0.
 */
#include "foundation/processor_features.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace common {
namespace {

bool HasLeaf1EdxBit(int bit) {
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid_max answers 0 when CPUID itself is missing (the EFLAGS bit 21
    // test on 32-bit processors) as well as when leaf 0 reports no leaves.
    if (__get_cpuid_max(0, nullptr) == 0)
        return false;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx >> bit) & 1u;
#else
    (void)bit;
    return false;
#endif
}

}  // namespace

bool IsMMXSupported() {
    return HasLeaf1EdxBit(23);
}
bool IsSSESupported() {
    return HasLeaf1EdxBit(25);
}
bool IsSSE2Supported() {
    return HasLeaf1EdxBit(26);
}

int GetWorkingSetSizeMB() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long long totalPages = 0, residentPages = 0;
    // The first two fields are the total and the resident size, both in pages; the total is read
    // just to reach the second.
    const int fields = std::fscanf(file, "%llu %llu", &totalPages, &residentPages);
    std::fclose(file);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (fields != 2 || pageSize <= 0)
        return 0;
    // 25600 pages of 4096 bytes are 104857600 bytes, which shifts down to 100.
    const unsigned long long megabytes = (residentPages * static_cast<unsigned long long>(pageSize)) >> 20;
    // Held to the largest int so the cast cannot turn negative.
    return megabytes > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int>(megabytes);
}

}  // namespace common
