/*
 * Turns the int records of a sound list into cues and plays each one when the motion time reaches
 * it. A rebuild discards the old cues along with their fired marks, so sounds can play again.
 */
#include "parts/motions/motion_sound_list.h"

#include <climits>

#include "parts/motions/motion_data_int_list.h"
#include "parts/sounds/sound.h"

namespace partsengine {

bool CMotionSoundList::Build(const CMotionDataIntList& list, CSoundManager* manager) {
    // No start lies below INT32_MIN, so every record makes a cue.
    return BuildFrom(INT32_MIN, list, manager);
}

bool CMotionSoundList::BuildFrom(std::int32_t time, const CMotionDataIntList& list, CSoundManager* manager) {
    m_cues.clear();
    for (const CMotionDataInt& record : list.m_records)
        if (record.m_start >= time)
            m_cues.push_back(std::make_unique<CMotionSound>(record.m_start, record.m_from, manager));
    return true;
}

bool CMotionSoundList::Update(std::int32_t time) {
    for (const std::unique_ptr<CMotionSound>& cue : m_cues) {
        if (cue->m_fired || time < cue->m_time)
            continue;
        // A cue without a sound counts as fired, so later updates skip it.
        if (cue->m_sound == nullptr || cue->m_sound->Play())
            cue->m_fired = true;
    }
    return true;
}

}  // namespace partsengine
