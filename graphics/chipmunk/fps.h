#pragma once

#include <cstdint>

class ITimer;

namespace chipmunk {

// The frame-rate counter the script library reads.
class CFPS {
public:
    CFPS() = default;
    virtual ~CFPS() = default;

    // Counts one frame; once a second or more has passed since the last
    // figure, the rate becomes frames x 1000 / elapsed ms and counting restarts.
    void Tick();

    ITimer* m_timer = nullptr;
    int m_count = 0;
    float m_rate = 0.0f;
    std::uint32_t m_lastTime = 0;
};

}  // namespace chipmunk
