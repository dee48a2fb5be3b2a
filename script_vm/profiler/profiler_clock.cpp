/*
 * Stamps come from the processor's time-stamp counter when /proc/cpuinfo shows that it keeps one
 * rate, and from the performance counter otherwise. The choice is made once per process, and a
 * paired reading of both counters is kept at that moment as the anchor. The first request for the
 * frequency takes a second pair at least 20 ms after the anchor and derives the rate from the two.
 * Now and GetFrequency consult the same choice, so stamps and the rate that converts them stay in
 * the same unit.
 */
#include "script_vm/profiler/profiler_clock.h"

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/threads/high_resolution_timer.h"

namespace kolm3vm {

namespace {

// The performance counter every timer of the process reads.
class CHighResolutionClock : public IProfilerClock {
public:
    std::uint64_t Now() override {
        return static_cast<std::uint64_t>(win32only::CHighResolutionTimer::Now());
    }
    std::uint64_t GetFrequency() override {
        return static_cast<std::uint64_t>(win32only::CHighResolutionTimer::GetFrequency());
    }
};

// A hit counts only between blanks, tabs or the ends of the line, so "constant_tsc" is not found
// inside "xconstant_tsc"; the search then goes on behind the false hit.
bool HasFlagWord(std::string_view line, std::string_view word) {
    std::size_t at = 0;
    while ((at = line.find(word, at)) != std::string_view::npos) {
        const std::size_t end = at + word.size();
        const bool startsWord = at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t';
        const bool endsWord = end == line.size() || line[end] == ' ' || line[end] == '\t';
        if (startsWord && endsWord)
            return true;
        at = end;
    }
    return false;
}

#if KOLM3VM_PROFILER_COUNTER
struct CounterMoment {
    std::uint64_t ticks = 0;
    std::int64_t nanoseconds = 0;
};

// The counter and the performance counter at one moment: the tightest of a
// few counter readings around a performance counter reading, so that a
// thread switched out between two readings does not skew the pair.
CounterMoment TakeCounterMoment() {
    CounterMoment best;
    // The largest value there is, so that the first attempt is taken as the best so far.
    std::uint64_t bestSpread = ~std::uint64_t{0};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint64_t before = CProcessorProfilerClock::ReadCounter();
        const std::int64_t nanoseconds = win32only::CHighResolutionTimer::Now();
        const std::uint64_t after = CProcessorProfilerClock::ReadCounter();
        if (after - before < bestSpread) {
            bestSpread = after - before;
            // The performance counter was read somewhere between the two readings, so the midpoint
            // is paired with it: 1000 before and 1040 after give 1020, at most 20 ticks off.
            best = {before + (after - before) / 2, nanoseconds};
        }
    }
    return best;
}
#endif

}  // namespace

// The first line that starts with "flags" decides for the whole text; later processors' lines are
// not looked at. A text without such a line, an empty one included, gives false.
bool HasInvariantCounter(std::string_view cpuinfo) {
    std::size_t at = 0;
    while (at < cpuinfo.size()) {
        std::size_t end = cpuinfo.find('\n', at);
        if (end == std::string_view::npos)
            end = cpuinfo.size();
        const std::string_view line = cpuinfo.substr(at, end - at);
        if (line.starts_with("flags")) {
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                return false;
            const std::string_view flags = line.substr(colon + 1);
            return HasFlagWord(flags, "constant_tsc") && HasFlagWord(flags, "nonstop_tsc");
        }
        at = end + 1;
    }
    return false;
}

std::uint64_t TicksPerSecond(std::uint64_t fromTicks, std::int64_t fromNanoseconds, std::uint64_t toTicks,
                             std::int64_t toNanoseconds) {
    if (toNanoseconds <= fromNanoseconds)
        return 0;
    // Ticks × 10^9 passes 64 bits after some seconds.
    const unsigned __int128 ticks = toTicks - fromTicks;
    const auto nanoseconds = static_cast<unsigned __int128>(toNanoseconds - fromNanoseconds);
    // Half the divisor is added so that the division rounds to the nearest tick: 60,000,000 ticks
    // in 20,000,000 ns give 3,000,000,000 per second.
    return static_cast<std::uint64_t>((ticks * 1'000'000'000u + nanoseconds / 2) / nanoseconds);
}

IProfilerClock& GetMonotonicProfilerClock() {
    static CHighResolutionClock clock;
    return clock;
}

#if KOLM3VM_PROFILER_COUNTER
namespace {

// Whether the counter is read, and the moment its calibration starts from:
// settled once for the process, whichever thread asks first.
struct CounterChoice {
    bool reads = false;
    CounterMoment anchor;
};

const CounterChoice& GetCounterChoice() {
    // A local static is initialized once, and other threads that arrive meanwhile wait for it. If
    // the file cannot be opened the text is empty, and the performance counter is used.
    static const CounterChoice choice = [] {
        CounterChoice made;
        std::ifstream file("/proc/cpuinfo");
        const std::string cpuinfo{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        made.reads = HasInvariantCounter(cpuinfo);
        if (made.reads)
            made.anchor = TakeCounterMoment();
        return made;
    }();
    return choice;
}

std::uint64_t CalibrateCounter(const CounterMoment& anchor) {
    const auto span = static_cast<std::int64_t>(CProcessorProfilerClock::kCalibrationNanoseconds);
    // Spins without sleeping until the span since the anchor is over; when GetFrequency is first
    // asked for later than that, the first round already ends it.
    for (;;) {
        const CounterMoment now = TakeCounterMoment();
        if (now.nanoseconds - anchor.nanoseconds >= span) {
            const std::uint64_t frequency =
                TicksPerSecond(anchor.ticks, anchor.nanoseconds, now.ticks, now.nanoseconds);
            // GetFrequency promises never to give 0, so a rate that comes out as 0 becomes 1.
            return frequency ? frequency : 1;
        }
    }
}

}  // namespace
#endif

bool CProcessorProfilerClock::ReadsCounter() {
#if KOLM3VM_PROFILER_COUNTER
    return GetCounterChoice().reads;
#else
    return false;
#endif
}

std::uint64_t CProcessorProfilerClock::Now() {
#if KOLM3VM_PROFILER_COUNTER
    if (ReadsCounter())
        return ReadCounter();
#endif
    return GetMonotonicProfilerClock().Now();
}

std::uint64_t CProcessorProfilerClock::GetFrequency() {
#if KOLM3VM_PROFILER_COUNTER
    if (ReadsCounter()) {
        static const std::uint64_t frequency = CalibrateCounter(GetCounterChoice().anchor);
        return frequency;
    }
#endif
    return GetMonotonicProfilerClock().GetFrequency();
}

CProcessorProfilerClock& GetProcessorProfilerClock() {
    static CProcessorProfilerClock clock;
    return clock;
}

}  // namespace kolm3vm
