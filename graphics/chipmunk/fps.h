#pragma once

#include <cstdint>

class ITimer;

namespace chipmunk {

// The frame-rate counter the script library reads.
class CFPS {
public:
    CFPS() = default;
    virtual ~CFPS() = default;

    ITimer* m_timer = nullptr;
    int m_count = 0;
    float m_rate = 0.0f;
    std::uint32_t m_lastTime = 0;
};

}  // namespace chipmunk
