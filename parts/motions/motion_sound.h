#pragma once

#include <cstdint>

namespace partsengine {

class CSound;
class CSoundManager;

// One sound cue of the engine's motion: plays a wave-bank number once the
// motion time reaches its time.
class CMotionSound {
public:
    // Finds or makes the part sound bound to the number; a cue whose number
    // cannot be bound keeps no sound and plays nothing.
    CMotionSound(std::int32_t time, std::int32_t number, CSoundManager* manager);
    virtual ~CMotionSound();
    CMotionSound(const CMotionSound&) = delete;
    CMotionSound& operator=(const CMotionSound&) = delete;

    std::int32_t m_number;
    std::int32_t m_time;
    CSound* m_sound = nullptr;
    bool m_fired = false;
};

}  // namespace partsengine
