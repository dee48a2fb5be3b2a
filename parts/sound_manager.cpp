/*
 * Keeps a list of plain pointers to its sounds and holds no reference of its own. A sound takes
 * itself off the list through Forget when its last reference goes, and the destructor cuts the
 * link of those left.
 */
#include "parts/sound_manager.h"

#include <algorithm>

namespace partsengine {

CSoundManager::~CSoundManager() {
    // Sounds still held by someone outlive the manager without it.
    for (CSound* sound : m_sounds)
        sound->m_manager = nullptr;
}

CSound* CSoundManager::FindByData(std::int32_t number) {
    for (CSound* sound : m_sounds)
        if (sound->GetData() == number)
            return sound;
    return nullptr;
}

CSound* CSoundManager::NewSound() {
    CSound* sound = new CSound(this);
    m_sounds.push_back(sound);
    return sound;
}

CSound* CSoundManager::GetForData(std::int32_t number) {
    if (CSound* sound = FindByData(number)) {
        sound->AddRef();
        return sound;
    }
    CSound* sound = NewSound();
    if (!sound->SetData(number)) {
        // The count falls from 1 to 0, so the sound deletes itself and leaves m_sounds through
        // Forget.
        sound->Release();
        return nullptr;
    }
    return sound;
}

bool CSoundManager::Play(std::int32_t number) {
    if (m_busy)
        return false;
    m_played.push_back(number);
    return true;
}

void CSoundManager::Forget(CSound* sound) {
    m_sounds.erase(std::remove(m_sounds.begin(), m_sounds.end(), sound), m_sounds.end());
}

}  // namespace partsengine
