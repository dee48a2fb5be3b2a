/*
 * Splits each machine query into a part that gathers raw answers and a part that interprets them
 * without touching the system. The feature tests read one cached CPUID record and pick a bit from
 * it. The memory query reads a line of text, takes the second number as resident pages and
 * converts it to megabytes.
 */
#include "foundation/system/processor_features.h"

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace common {
namespace processor {

bool HasLeaf1EdxBit(const CpuidAnswers& answers, int bit) {
    // Leaf 1 can be read only if the highest leaf is at least 1, and shifting a 32-bit value by
    // more than 31 is undefined.
    if (!answers.hasCpuid || answers.highestLeaf == 0 || bit < 0 || bit > 31)
        return false;
    return (answers.leaf1Edx >> bit) & 1u;
}

int WholeMegabytes(std::uint64_t bytes) {
    const std::uint64_t megabytes = bytes >> 20;
    return megabytes > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(megabytes);
}

namespace {

// Skips spaces, then reads one unsigned number; false when none is there.
bool ReadNumber(std::string_view& text, std::uint64_t& value) {
    // from_chars does not skip leading blanks, so they are removed here.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    // Consuming the digits lets the next call start at the following field.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

}  // namespace

int ResidentMegabytes(std::string_view statm, long pageSize) {
    std::uint64_t totalPages = 0, residentPages = 0;
    // The order matters: the first read steps over the total so that the second finds the resident
    // pages. For "5000 2560 300" and a 4096-byte page, 2560 * 4096 is 10485760 bytes, or 10
    // megabytes.
    if (pageSize <= 0 || !ReadNumber(statm, totalPages) || !ReadNumber(statm, residentPages))
        return 0;
    const auto page = static_cast<std::uint64_t>(pageSize);
    // A product past 64 bits is no size any system reports.
    if (residentPages > std::numeric_limits<std::uint64_t>::max() / page)
        return 0;
    return WholeMegabytes(residentPages * page);
}

}  // namespace processor

namespace {

// On other architectures the record keeps its defaults, so every feature test answers false.
processor::CpuidAnswers AskProcessor() {
    processor::CpuidAnswers answers;
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid_max answers 0 when CPUID itself is missing (the EFLAGS bit 21
    // test on 32-bit processors) as well as when leaf 0 reports no leaves.
    answers.highestLeaf = __get_cpuid_max(0, nullptr);
    answers.hasCpuid = answers.highestLeaf != 0;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (answers.hasCpuid && __get_cpuid(1, &eax, &ebx, &ecx, &edx))
        answers.leaf1Edx = edx;
#endif
    return answers;
}

bool HasFeature(int bit) {
    // A local static is filled on the first call and reused, so CPUID is asked once per process;
    // the language makes that first initialisation thread-safe.
    static const processor::CpuidAnswers answers = AskProcessor();
    return processor::HasLeaf1EdxBit(answers, bit);
}

}  // namespace

bool IsMMXSupported() {
    return HasFeature(processor::kMMXBit);
}
bool IsSSESupported() {
    return HasFeature(processor::kSSEBit);
}
bool IsSSE2Supported() {
    return HasFeature(processor::kSSE2Bit);
}

int GetWorkingSetSizeMB() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    // Two 64-bit numbers need at most 20 digits each, so the fields used fit easily even if the
    // rest of the line is cut off.
    char text[128] = {};
    const std::size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    return processor::ResidentMegabytes(std::string_view(text, length), sysconf(_SC_PAGESIZE));
}

}  // namespace common
