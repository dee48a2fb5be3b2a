#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolm3vm {

// The call profiler's record of one function: how often it was called and
// how long its calls took, in ticks of the profiler's clock.
class CCallFuncCount {
public:
    CCallFuncCount() = default;
    virtual ~CCallFuncCount() = default;
    CCallFuncCount(const CCallFuncCount&) = default;
    CCallFuncCount& operator=(const CCallFuncCount&) = default;

    // A call begins at the stamp now.
    void Enter(std::uint64_t now) {
        // Wraps rather than overflows on a very long stretch.
        m_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_count) + 1);
        m_stamps.push_back(now);
    }
    // The innermost call begun and not ended ends now; nothing when none is
    // (a call begun before the counts were cleared).
    bool IsInside() const { return !m_stamps.empty(); }
    void Leave(std::uint64_t now) {
        if (m_stamps.empty())
            return;
        m_total += now - m_stamps.back();
        m_stamps.pop_back();
    }
    void Clear() {
        m_count = 0;
        m_total = 0;
        m_stamps.clear();
    }

    std::string m_name;
    std::int32_t m_count = 0;
    // One stamp per call begun and not ended: a recursive function's
    // time counts every level.
    std::vector<std::uint64_t> m_stamps;
    std::uint64_t m_total = 0;
};

}  // namespace kolm3vm
