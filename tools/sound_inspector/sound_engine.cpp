#include "tools/sound_inspector/sound_engine.h"

#include "sound/sound_inspection.h"

namespace dpsound {

namespace {

// Fills `row` over what it held (its chain keeps its storage). The
// position is where the sound stands within its length: a looping effect's
// buffer counts the time since it started, over every pass, where a stream
// already wraps at its loop.
void ReadRow(CSoundData& row, std::int32_t bankIndex, std::int32_t channel) {
    const kiwi::CChannelValues values = kiwi::CSoundInspection::GetChannelValues(bankIndex, channel);
    row.m_length = values.m_length;
    row.m_position = values.m_position;
    if (row.m_length > 0 && row.m_position >= row.m_length)
        row.m_position %= row.m_length;
    row.m_volume = values.m_volume;
    row.m_playing = values.m_playing;
    row.m_dataNumber = values.m_dataNumber;
    row.m_bank = bankIndex;
    row.m_channel = channel;
}

}  // namespace

bool CSoundEngine::TakeChannelNumbers() {
    kiwi::CSoundInspection::GetChannelNumbers(kiwi::CSoundInspection::kMusicBank, m_bgmNumbers);
    kiwi::CSoundInspection::GetChannelNumbers(kiwi::CSoundInspection::kWaveBank, m_waveNumbers);
    return true;
}

void CSoundEngine::BuildRows(std::vector<CSoundData>& bgmRows, std::vector<CSoundData>& waveRows) const {
    // Filled over the rows already there, so that their chains keep their
    // storage from one snapshot to the next.
    bgmRows.resize(m_bgmNumbers.size());
    for (std::size_t i = 0; i < m_bgmNumbers.size(); ++i) {
        CSoundData& row = bgmRows[i];
        ReadRow(row, kiwi::CSoundInspection::kMusicBank, m_bgmNumbers[i]);
        row.m_group = 1;
        // Every BGM row has the same chain: walked once a snapshot.
        if (i > 0)
            row.m_groupChain = bgmRows[0].m_groupChain;
        else
            row.BuildGroupChain();
    }
    waveRows.resize(m_waveNumbers.size());
    std::int32_t previousGroup = 0;
    for (std::size_t i = 0; i < m_waveNumbers.size(); ++i) {
        CSoundData& row = waveRows[i];
        ReadRow(row, kiwi::CSoundInspection::kWaveBank, m_waveNumbers[i]);
        const std::int32_t group = kiwi::CSoundInspection::GetWaveEntryGroup(row.m_dataNumber);
        // A run of channels of one group shares the walk.
        if (i > 0 && group == previousGroup) {
            row.m_group = waveRows[i - 1].m_group;
            row.m_groupChain = waveRows[i - 1].m_groupChain;
        } else {
            row.m_group = group;
            row.BuildGroupChain();
        }
        previousGroup = group;
    }
}

}  // namespace dpsound
