/*
 * Hands out sounds from two slot lists and holds one reference of its own for each sound in them.
 * Users drop their references with Release; the sound then stays in its slot until a sweep by
 * ReleaseFinished finds it idle. NewSound and FindByData both sweep first, so requests drive the
 * cleanup.
 */
#include "parts/sounds/sound_manager.h"

#include <algorithm>

namespace partsengine {

CSoundManager::~CSoundManager() {
    ReleaseAll();
}

CSound* CSoundManager::NewSound(List list) {
    ReleaseFinished(List::Memory);
    ReleaseFinished(List::Bank);
    std::vector<CSound*>& sounds = Sounds(list);
    auto slot = std::find(sounds.begin(), sounds.end(), nullptr);
    if (slot == sounds.end())
        slot = sounds.insert(sounds.end(), nullptr);
    const auto index = static_cast<std::int32_t>(slot - sounds.begin());
    // The slot index fixes the channels, so freed slots are set to null and not erased. Slot 2
    // gives offset 10 and channel 1010 in the bank list, offset 2010 and channel 3010 in the
    // memory list.
    const std::int32_t offset = (list == List::Memory ? kMemoryBlockOffset : 0) + index * kChannelsPerSound;
    *slot = new CSound(kBaseChannel, offset, kChannelsPerSound);
    (*slot)->AddRef();
    return *slot;
}

CSound* CSoundManager::FindByData(std::int32_t number) {
    ReleaseFinished(List::Memory);
    ReleaseFinished(List::Bank);
    for (CSound* sound : m_bankSounds) {
        if (sound != nullptr && sound->GetBoundSound() == number) {
            sound->AddRef();
            return sound;
        }
    }
    return nullptr;
}

CSound* CSoundManager::GetForData(std::int32_t number) {
    CSound* sound = FindByData(number);
    if (sound == nullptr)
        sound = NewSound(List::Bank);
    if (!sound->SetData(number)) {
        // This leaves the list's reference; the idle sound is freed by the next sweep.
        sound->Release();
        return nullptr;
    }
    return sound;
}

CSound* CSoundManager::CreateFromMemory(const void* image, int size) {
    CSound* sound = NewSound(List::Memory);
    if (!sound->LoadMemory(image, size)) {
        sound->Release();
        return nullptr;
    }
    return sound;
}

void CSoundManager::ReleaseFinished(List list) {
    for (CSound*& sound : Sounds(list)) {
        // A count of 1 is the list's own reference. A sound still playing is kept, since deleting
        // it would cut it off.
        if (sound != nullptr && sound->GetRefCount() == 1 && !sound->IsPlaying()) {
            sound->Release();
            sound = nullptr;
        }
    }
}

void CSoundManager::ReleaseAll() {
    for (List list : {List::Memory, List::Bank}) {
        for (CSound* sound : Sounds(list))
            if (sound != nullptr)
                sound->Release();
        Sounds(list).clear();
    }
}

void CSoundManager::StopAllMemorySounds() {
    for (CSound* sound : m_memorySounds)
        if (sound != nullptr)
            sound->Stop();
}

}  // namespace partsengine
