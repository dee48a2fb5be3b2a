#pragma once

#include <cstdint>
#include <vector>

#include "parts/sounds/sound.h"

namespace partsengine {

// Gives out the part sounds of the engine object: numbers their channel
// blocks, shares a sound between users of the same bank number and frees
// sounds that only it holds once they have finished. Window thread only.
class CSoundManager {
public:
    enum class List { Memory, Bank };

    // Bank sounds in slot i use channels 1000 + 5i to 1004 + 5i. Memory sounds
    // (Flat effects) have a range of their own from 3000, so the two lists
    // never load into each other's channels; 3D effects start at 5000.
    static constexpr std::int32_t kBaseChannel = 1000;
    static constexpr std::int32_t kChannelsPerSound = 5;
    static constexpr std::int32_t kMemoryBlockOffset = 2000;

    CSoundManager() = default;
    // Drops the manager's reference of every sound.
    virtual ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // A new sound in the first free slot of the list, with a reference for
    // the caller (count 2). Finished sounds are freed first.
    CSound* NewSound(List list);
    // The first bank sound bound to the number with a reference added, or
    // null. Finished sounds are freed first.
    CSound* FindByData(std::int32_t number);
    // The sound of the number (shared, or new) after it took one more
    // channel; null when binding fails (the caller's reference is dropped).
    // Virtual so that a recording manager can stand in where no sound engine runs.
    virtual CSound* GetForData(std::int32_t number);
    // A new memory sound holding the wave image; null when it cannot load.
    // Virtual for the same recording manager.
    virtual CSound* CreateFromMemory(const void* image, int size);
    // Frees every sound of the list held by the manager alone and not playing.
    void ReleaseFinished(List list);
    void ReleaseAll();
    // The script library's stop of every memory sound.
    void StopAllMemorySounds();

    // Slots of a list (null: free).
    const std::vector<CSound*>& GetSounds(List list) const {
        return list == List::Memory ? m_memorySounds : m_bankSounds;
    }

private:
    std::vector<CSound*>& Sounds(List list) { return list == List::Memory ? m_memorySounds : m_bankSounds; }

    std::vector<CSound*> m_memorySounds;
    std::vector<CSound*> m_bankSounds;
};

}  // namespace partsengine
