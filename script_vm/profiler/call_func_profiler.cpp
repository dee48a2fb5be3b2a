/*
 * Keeps call counts and times for script functions and library functions and turns them into a
 * text report. Setup comes first, because it sizes and names the records; Reset clears the figures
 * but keeps the names. The report sets each record's time against the span from m_start to m_stop.
 */
#include "script_vm/profiler/call_func_profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "script_vm/script/jab_file.h"

namespace kolm3vm {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs vsnprintf twice, first to measure and then to write. The first pass uses up its argument
// list, so the second needs the copy.
std::string Format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // A length of 0 or an error gives an empty string. The extra byte is the string's own
    // terminator, which vsnprintf overwrites with the same NUL.
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// Ticks as whole milliseconds, truncated.
std::uint64_t TicksToMilliseconds(std::uint64_t ticks, std::uint64_t frequency) {
    // Split so that ticks × 1000 cannot overflow.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

}  // namespace

void CCallFuncProfiler::StampStart() {
    CProcessorProfilerClock& processor = GetProcessorProfilerClock();
    // True only if the build allows it, the clock in use is the shared processor clock, and that
    // clock reports reading the counter.
    m_readsCounter = KOLM3VM_PROFILER_COUNTER && m_clock == &processor && processor.ReadsCounter();
    m_start = Stamp();
}

void CCallFuncProfiler::Setup(const CJabFile& script) {
    const std::int32_t functionCount = script.GetFunctionCount();
    // Resizing keeps the figures of records that already exist; only Reset clears them.
    m_functions.resize(static_cast<std::size_t>(functionCount));
    for (std::int32_t i = 0; i < functionCount; ++i) {
        const CFunction* function = script.GetFunction(i);
        m_functions[static_cast<std::size_t>(i)].m_name = function && !function->m_name.empty()
                                                              ? function->m_name
                                                              : Format(common::SJ("関数[%d]").c_str(), i);
    }
    const std::int32_t libraryCount = script.GetLibraryCount();
    m_libraries.resize(static_cast<std::size_t>(libraryCount));
    for (std::int32_t i = 0; i < libraryCount; ++i) {
        const CHLLLibrary* library = script.GetLibrary(i);
        std::vector<CCallFuncCount>& records = m_libraries[static_cast<std::size_t>(i)];
        // A null library gets no records, so the loop below does not touch the pointer.
        records.resize(library ? library->m_functions.size() : 0);
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::string& name = library->m_functions[k].m_name;
            records[k].m_name = library->m_name.empty() || name.empty()
                                    ? Format("HLL[%d, %d]", i, static_cast<int>(k))
                                    : library->m_name + "." + name;
        }
    }
}

void CCallFuncProfiler::Reset() {
    for (CCallFuncCount& record : m_functions)
        record.Clear();
    for (std::vector<CCallFuncCount>& library : m_libraries) {
        for (CCallFuncCount& record : library)
            record.Clear();
    }
}

// The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295. The pointer holds
// until Setup resizes the records.
CCallFuncCount* CCallFuncProfiler::LibraryRecord(std::int32_t library, std::int32_t function) {
    if (static_cast<std::uint32_t>(library) >= m_libraries.size())
        return nullptr;
    std::vector<CCallFuncCount>& records = m_libraries[static_cast<std::size_t>(library)];
    return static_cast<std::uint32_t>(function) < records.size()
               ? &records[static_cast<std::size_t>(function)]
               : nullptr;
}

std::vector<std::string> CCallFuncProfiler::FormatReport() const {
    std::vector<std::string> lines;
    // At least 1, since the frequency is used as a divisor.
    const std::uint64_t frequency = std::max<std::uint64_t>(m_clock->GetFrequency(), 1);
    const std::uint64_t total = TicksToMilliseconds(m_stop - m_start, frequency);
    lines.push_back(common::SJ("総時間リスト\n"));
    lines.push_back(Format(common::SJ("総時間 = %lld ms\n\n").c_str(), static_cast<long long>(total)));

    std::vector<const CCallFuncCount*> records;
    for (const CCallFuncCount& record : m_functions)
        records.push_back(&record);
    for (const std::vector<CCallFuncCount>& library : m_libraries) {
        for (const CCallFuncCount& record : library)
            records.push_back(&record);
    }
    // Compares the whole milliseconds that are printed; ties keep their order, script functions
    // before library functions.
    std::stable_sort(
        records.begin(), records.end(), [frequency](const CCallFuncCount* a, const CCallFuncCount* b) {
            return TicksToMilliseconds(a->m_total, frequency) > TicksToMilliseconds(b->m_total, frequency);
        });
    const std::string& format = common::SJ("%12lld ms | %3lld%% | %12lld μs/回 | %s\n");
    for (const CCallFuncCount* record : records) {
        // Besides shortening the list, this keeps the division per call from dividing by 0.
        if (record->m_count == 0)
            continue;
        const std::uint64_t ms = TicksToMilliseconds(record->m_total, frequency);
        // 30 ms of a 200 ms span gives 15. Recursion counts every level, so a share can exceed
        // 100.
        const std::uint64_t share = total ? ms * 100 / total : 0;
        // Works from the truncated milliseconds: 3 ms over 4 calls gives 750 μs, and a total below
        // 1 ms gives 0.
        const std::uint64_t perCall = ms * 1000 / static_cast<std::uint32_t>(record->m_count);
        lines.push_back(Format(format.c_str(), static_cast<long long>(ms), static_cast<long long>(share),
                               static_cast<long long>(perCall), record->m_name.c_str()));
    }
    return lines;
}

void CCallFuncProfiler::Report() const {
    // Line by line: the debug output takes at most 16383 bytes at a time.
    for (const std::string& line : FormatReport())
        common::DebugPrintf("%s", line.c_str());
}

}  // namespace kolm3vm
