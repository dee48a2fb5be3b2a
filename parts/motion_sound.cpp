/*
 * Gives a motion cue the sound already bound to its number, or a new one, and holds one reference
 * to it until the cue is destroyed.
 */
#include "parts/motion_sound.h"

#include "parts/sound_manager.h"

namespace partsengine {

CMotionSound::CMotionSound(std::int32_t time, std::int32_t number, CSoundManager* manager)
    : m_number(number), m_time(time) {
    if (manager == nullptr)
        return;
    // A shared sound gets its own reference here, which the destructor gives back.
    if (CSound* found = manager->FindByData(number)) {
        found->AddRef();
        m_sound = found;
    } else {
        m_sound = manager->NewSound();
    }
    // A sound that refuses the number is released at once, leaving the cue with null.
    if (m_sound != nullptr && !m_sound->SetData(number)) {
        m_sound->Release();
        m_sound = nullptr;
    }
}

CMotionSound::~CMotionSound() {
    if (m_sound != nullptr)
        m_sound->Release();
}

}  // namespace partsengine
