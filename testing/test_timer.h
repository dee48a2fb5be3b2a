#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/contracts/main_system_services.h"

namespace testsupport {

// The main system's timer for sound tests: time moves only when the test
// says, by milliseconds or by the frames a hand-pumped mixer produced, so
// that a run repeats exactly. It starts at 1000 ms (the sound buffers take a
// start time of 0 for "not started"). Read from any thread.
class CTestTimer : public ITimer {
public:
    explicit CTestTimer(std::uint32_t startMs = 1000) : m_ms(startMs) {}

    std::uint32_t GetTime() override { return m_ms.load(); }

    void AdvanceMs(std::uint32_t ms) { m_ms += ms; }
    // Advances by frames / rate seconds, carrying the remainder exactly.
    void AdvanceFrames(std::uint64_t frames, int samplesPerSec) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_remainder += frames * 1000;
        const std::uint64_t whole = m_remainder / static_cast<std::uint64_t>(samplesPerSec);
        m_remainder %= static_cast<std::uint64_t>(samplesPerSec);
        m_ms += static_cast<std::uint32_t>(whole);
    }

private:
    std::atomic<std::uint32_t> m_ms;
    std::mutex m_mutex;
    std::uint64_t m_remainder = 0;
};

}  // namespace testsupport
