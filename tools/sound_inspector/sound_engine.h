#pragma once

#include <cstdint>
#include <vector>

#include "tools/sound_inspector/sound_data.h"

namespace dpsound {

// The sound inspector's snapshot of both banks: channel numbers first, then
// one plain row per channel, read through queries that never make a channel.
class CSoundEngine {
public:
    virtual ~CSoundEngine() = default;

    // Both lists refilled in ascending channel order; a missing bank leaves
    // its list empty.
    bool TakeChannelNumbers();
    // One row per number taken, in the order taken; a channel gone since
    // reads as data number 0 and zeros.
    void BuildRows(std::vector<CSoundData>& bgmRows, std::vector<CSoundData>& waveRows) const;

    std::vector<std::int32_t> m_bgmNumbers;
    std::vector<std::int32_t> m_waveNumbers;
};

}  // namespace dpsound
