/*
 * Looks up a sound bank by number and copies out what it says of its channels, and passes group
 * questions to the engine's free functions. The bank is fetched anew on each call, so no pointer
 * to it is kept between calls.
 */
#include "sound/sound_inspection.h"

#include "sound/kiwi_sound_engine.h"
#include "sound/trel_sound.h"

namespace kiwi {

namespace {

CTrelSound* BankOf(int bank) {
    if (bank == CSoundInspection::kMusicBank)
        return GetBGMBank();
    if (bank == CSoundInspection::kWaveBank)
        return GetWaveBank();
    return nullptr;
}

}  // namespace

void CSoundInspection::GetChannelNumbers(int bank, std::vector<std::int32_t>& numbers) {
    numbers.clear();
    if (CTrelSound* sounds = BankOf(bank))
        sounds->GetChannelNumbers(numbers);
}

CChannelValues CSoundInspection::GetChannelValues(int bank, std::int32_t channel) {
    CChannelValues values;
    CTrelSound* sounds = BankOf(bank);
    if (!sounds)
        return values;
    values.m_length = sounds->GetLength(channel);
    values.m_position = sounds->GetPosition(channel);
    values.m_volume = sounds->GetVolume(channel);
    values.m_playing = sounds->IsPlaying(channel);
    values.m_dataNumber = sounds->GetLoadedNumber(channel);
    return values;
}

std::int32_t CSoundInspection::GetWaveEntryGroup(std::int32_t dataNumber) {
    // The qualifier is needed: the bare name would find this member first and call itself without
    // end.
    return kiwi::GetWaveEntryGroup(dataNumber);
}

std::int32_t CSoundInspection::GetParentGroup(std::int32_t group) {
    return kiwi::GetParentGroup(group);
}

}  // namespace kiwi
