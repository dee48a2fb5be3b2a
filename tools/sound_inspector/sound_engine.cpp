#include "tools/sound_inspector/sound_engine.h"

#include "sound/kiwi_sound_engine.h"
#include "sound/trel_sound.h"

namespace dpsound {

namespace {

void TakeNumbers(kiwi::CTrelSound* bank, std::vector<std::int32_t>& numbers) {
    numbers.clear();
    if (bank)
        bank->GetChannelNumbers(numbers);
}

CSoundData ReadRow(kiwi::CTrelSound* bank, std::int32_t bankIndex, std::int32_t channel) {
    CSoundData row;
    if (bank) {
        row.m_length = bank->GetLength(channel);
        row.m_position = bank->GetPosition(channel);
        row.m_volume = bank->GetVolume(channel);
        row.m_playing = bank->IsPlaying(channel);
        row.m_dataNumber = bank->GetLoadedNumber(channel);
    }
    row.m_bank = bankIndex;
    row.m_channel = channel;
    return row;
}

}  // namespace

bool CSoundEngine::TakeChannelNumbers() {
    TakeNumbers(kiwi::GetBGMBank(), m_bgmNumbers);
    TakeNumbers(kiwi::GetWaveBank(), m_waveNumbers);
    return true;
}

void CSoundEngine::BuildRows(std::vector<CSoundData>& bgmRows, std::vector<CSoundData>& waveRows) const {
    bgmRows.clear();
    waveRows.clear();
    for (std::int32_t channel : m_bgmNumbers) {
        CSoundData row = ReadRow(kiwi::GetBGMBank(), 0, channel);
        row.m_group = 1;
        row.BuildGroupChain();
        bgmRows.push_back(std::move(row));
    }
    for (std::int32_t channel : m_waveNumbers) {
        CSoundData row = ReadRow(kiwi::GetWaveBank(), 1, channel);
        row.m_group = kiwi::GetWaveEntryGroup(row.m_dataNumber);
        row.BuildGroupChain();
        waveRows.push_back(std::move(row));
    }
}

}  // namespace dpsound
