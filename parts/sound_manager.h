#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "parts/sound.h"

namespace partsengine {

// The part sound manager as the motions and state slots use it. Stand-in
// until the part sound issue lands: it keeps its sounds, records every play
// in order and lets a test refuse numbers or plays.
class CSoundManager {
public:
    CSoundManager() = default;
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // A sound of the bank list already bound to the number, or null. No
    // reference is added.
    CSound* FindByData(std::int32_t number);
    // A new sound of the bank list with one reference for the caller.
    CSound* NewSound();
    // An existing sound (with a reference added) or a new bound one; null
    // when binding fails.
    CSound* GetForData(std::int32_t number);

    // Recording side.
    const std::vector<std::int32_t>& GetPlayed() const { return m_played; }
    void RefuseNumber(std::int32_t number) { m_refused.insert(number); }
    void SetChannelsBusy(bool busy) { m_busy = busy; }
    std::size_t GetSoundCount() const { return m_sounds.size(); }

private:
    friend class CSound;
    bool Bind(std::int32_t number) const { return m_refused.count(number) == 0; }
    bool Play(std::int32_t number);
    void Forget(CSound* sound);

    std::vector<CSound*> m_sounds;
    std::vector<std::int32_t> m_played;
    std::set<std::int32_t> m_refused;
    bool m_busy = false;
};

}  // namespace partsengine
