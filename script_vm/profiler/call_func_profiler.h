#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_vm/profiler/call_func_count.h"
#include "script_vm/profiler/profiler_clock.h"

namespace kolm3vm {

class CJabFile;

// The call profiler: one record per script function and per script-library
// function of the loaded script, and the stamps of a start and a stop. The
// machine calls Enter and Leave only while profiling is on.
class CCallFuncProfiler {
public:
    explicit CCallFuncProfiler(IProfilerClock* clock = &GetProcessorProfilerClock()) : m_clock(clock) {}
    virtual ~CCallFuncProfiler() = default;
    CCallFuncProfiler(const CCallFuncProfiler&) = delete;
    CCallFuncProfiler& operator=(const CCallFuncProfiler&) = delete;

    // Lays out and names the records for the script; counts and times are
    // left as they are.
    void Setup(const CJabFile& script);
    // Every record: no calls, no time, no call begun.
    void Reset();
    void SetClock(IProfilerClock* clock) {
        m_clock = clock;
        m_readsCounter = false;
    }

    // The start also settles whether the stamps can read the processor's
    // counter straight.
    void StampStart();
    void StampStop() { m_stop = Stamp(); }

    // Numbers outside the records are not profiled.
    void EnterFunction(std::int32_t function) {
        if (CCallFuncCount* record = FunctionRecord(function))
            record->Enter(Stamp());
    }
    void LeaveFunction(std::int32_t function) { Leave(FunctionRecord(function)); }
    void EnterLibrary(std::int32_t library, std::int32_t function) {
        if (CCallFuncCount* record = LibraryRecord(library, function))
            record->Enter(Stamp());
    }
    void LeaveLibrary(std::int32_t library, std::int32_t function) {
        Leave(LibraryRecord(library, function));
    }

    // The report of the last start-to-stop stretch, line by line (Shift-JIS):
    // the total, then each called function, longest first.
    std::vector<std::string> FormatReport() const;
    // Writes the report to the debug output.
    void Report() const;

    const std::vector<CCallFuncCount>& GetFunctionRecords() const { return m_functions; }
    const std::vector<std::vector<CCallFuncCount>>& GetLibraryRecords() const { return m_libraries; }

private:
    CCallFuncCount* FunctionRecord(std::int32_t function) {
        return static_cast<std::uint32_t>(function) < m_functions.size() ? &m_functions[function] : nullptr;
    }
    CCallFuncCount* LibraryRecord(std::int32_t library, std::int32_t function);
    void Leave(CCallFuncCount* record) {
        // The clock is read only when a call is to end.
        if (record && record->IsInside())
            record->Leave(Stamp());
    }
    std::uint64_t Stamp() {
#if KOLM3VM_PROFILER_COUNTER
        if (m_readsCounter)
            return CProcessorProfilerClock::ReadCounter();
#endif
        return m_clock->Now();
    }

    IProfilerClock* m_clock;
    // The clock is the processor's and it reads the counter.
    bool m_readsCounter = false;
    std::vector<CCallFuncCount> m_functions;
    std::vector<std::vector<CCallFuncCount>> m_libraries;
    std::uint64_t m_start = 0;
    std::uint64_t m_stop = 0;
};

}  // namespace kolm3vm
