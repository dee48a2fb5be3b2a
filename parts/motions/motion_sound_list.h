#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "parts/motions/motion_sound.h"

namespace partsengine {

class CMotionDataIntList;
class CSoundManager;

// The sound cues of the engine's motion, one per record of its sound list
// (time = start, number = from), each played at most once between rebuilds.
class CMotionSoundList {
public:
    CMotionSoundList() = default;
    virtual ~CMotionSoundList() = default;

    bool Build(const CMotionDataIntList& list, CSoundManager* manager);
    // Only records at or after the time make cues (after a state load).
    bool BuildFrom(std::int32_t time, const CMotionDataIntList& list, CSoundManager* manager);
    // Plays the due cues in list order; a cue whose play is refused stays due.
    bool Update(std::int32_t time);

    const std::vector<std::unique_ptr<CMotionSound>>& GetCues() const { return m_cues; }

private:
    std::vector<std::unique_ptr<CMotionSound>> m_cues;
};

}  // namespace partsengine
