#pragma once

#include <cstdint>
#include <string_view>

// Queries of the machine: the instruction sets the pixel operations and the 3D
// engine choose their paths by, and the process's memory use that the image
// caches watch.
namespace common {

// True when the processor reports the set through CPUID leaf 1 (EDX bit 23,
// 25 or 26); false on processors without CPUID and on other architectures.
bool IsMMXSupported();
bool IsSSESupported();
bool IsSSE2Supported();

// The resident set of the process in whole megabytes (bytes >> 20); 0 when
// the system cannot report it.
int GetWorkingSetSizeMB();

// The steps of the queries, apart from the machine they ask, so that any
// processor's or system's answers can be checked.
namespace processor {

inline constexpr int kMMXBit = 23;
inline constexpr int kSSEBit = 25;
inline constexpr int kSSE2Bit = 26;

// What the identification instruction told: whether it exists, the highest
// leaf, and EDX of leaf 1.
struct CpuidAnswers {
    bool hasCpuid = false;
    std::uint32_t highestLeaf = 0;
    std::uint32_t leaf1Edx = 0;
};
bool HasLeaf1EdxBit(const CpuidAnswers& answers, int bit);

// Bytes to whole megabytes, rounded down (and held to the int range).
int WholeMegabytes(std::uint64_t bytes);
// The resident pages of a "/proc/self/statm" text times the page size, in
// whole megabytes; 0 when the text or the page size is unusable.
int ResidentMegabytes(std::string_view statm, long pageSize);

}  // namespace processor
}  // namespace common
