/*
 * Takes the manager's sound for the cue's number and releases it with the cue; without a manager
 * the sound stays null.
 */
#include "parts/motions/motion_sound.h"

#include "parts/sounds/sound_manager.h"

namespace partsengine {

CMotionSound::CMotionSound(std::int32_t time, std::int32_t number, CSoundManager* manager)
    : m_number(number), m_time(time) {
    if (manager != nullptr)
        m_sound = manager->GetForData(number);
}

CMotionSound::~CMotionSound() {
    if (m_sound != nullptr)
        m_sound->Release();
}

}  // namespace partsengine
