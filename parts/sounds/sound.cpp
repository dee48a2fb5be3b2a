/*
 * Plays one sound in overlapping copies by loading it into several wave-bank channels and starting
 * the first idle one. Channels are kept as offsets in m_channels and become bank numbers when the
 * base channel is added for a bank call. SetData and LoadMemory each add at most one channel, so
 * the number of possible copies grows with the binds. The wave bank is looked up again in each
 * call that needs it, and may be null.
 */
#include "parts/sounds/sound.h"

#include "foundation/threads/clock.h"
#include "sound/kiwi_sound_engine.h"

namespace partsengine {

CSound::CSound(std::int32_t baseChannel, std::int32_t blockOffset, std::int32_t maximum)
    : m_blockOffset(blockOffset), m_maxChannels(maximum), m_baseChannel(baseChannel) {}

CSound::~CSound() {
    if (kiwi::CTrelSound* bank = kiwi::GetWaveBank()) {
        for (std::int32_t offset : m_channels) {
            // With false a missing channel is not made just to be stopped.
            if (kiwi::CSoundChannel* channel = bank->GetChannel(Absolute(offset), false))
                channel->GetBuffer()->Stop();
            bank->UnloadChannel(Absolute(offset));
        }
    }
    m_channels.clear();
}

int CSound::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

bool CSound::Play() {
    const std::uint32_t now = common::GetTime();
    // Difference of the wrapping counter, so a wrap reads as time passing.
    if (static_cast<std::int32_t>(now - m_lastPlay) < m_minInterval)
        return true;
    // Stamped before a channel is looked for, so a play that finds them all busy also starts a new
    // interval. An ignored play returned above and leaves the stamp alone.
    m_lastPlay = now;
    kiwi::CTrelSound* bank = kiwi::GetWaveBank();
    if (bank == nullptr)
        return false;
    for (std::int32_t offset : m_channels)
        if (!bank->IsPlaying(Absolute(offset)))
            return bank->Play(Absolute(offset));
    return false;
}

bool CSound::IsPlaying() {
    kiwi::CTrelSound* bank = kiwi::GetWaveBank();
    if (bank == nullptr)
        return false;
    for (std::int32_t offset : m_channels)
        if (bank->IsPlaying(Absolute(offset)))
            return true;
    return false;
}

bool CSound::Stop() {
    kiwi::CTrelSound* bank = kiwi::GetWaveBank();
    if (bank == nullptr)
        return false;
    for (std::int32_t offset : m_channels) {
        kiwi::CSoundChannel* channel = bank->GetChannel(Absolute(offset), false);
        if (channel == nullptr || !channel->GetBuffer()->Stop())
            return false;
    }
    return true;
}

bool CSound::LoadEntryInto(std::int32_t offset, std::int32_t number) {
    kiwi::CTrelSound* bank = kiwi::GetWaveBank();
    kiwi::CSoundChannel* channel = bank ? bank->GetChannel(Absolute(offset), true) : nullptr;
    if (channel == nullptr || !channel->LoadEntry(number))
        return false;
    channel->GetBuffer()->Fade(0, bank->CalcChannelVolume(channel), false);
    return true;
}

bool CSound::SetData(std::int32_t number) {
    if (number != m_boundSound) {
        // A channel that cannot take the new number fails the bind as a new
        // channel would. The channels may now hold either number, so the
        // sound claims none: nobody finds it by number, and the next bind
        // re-loads every channel.
        for (std::int32_t offset : m_channels) {
            if (!LoadEntryInto(offset, number)) {
                m_boundSound = 0;
                return false;
            }
        }
    }
    // Also reached when the number is unchanged. Set before the extra channel is tried: if that
    // load fails, the channels in use still hold this number.
    m_boundSound = number;
    if (static_cast<std::int32_t>(m_channels.size()) >= m_maxChannels)
        return true;
    // Channels are only ever appended, so the count is the next free index: with block offset 5
    // and two channels in use the next offset is 7, bank channel 1007 for a base of 1000.
    const std::int32_t offset = m_blockOffset + static_cast<std::int32_t>(m_channels.size());
    if (!LoadEntryInto(offset, number))
        return false;
    m_channels.push_back(offset);
    return true;
}

bool CSound::LoadMemory(const void* image, int size) {
    // The channels may now hold an image, so no bank number is claimed and a later SetData with a
    // nonzero number re-loads them all.
    m_boundSound = 0;
    if (static_cast<std::int32_t>(m_channels.size()) >= m_maxChannels)
        return true;
    kiwi::CTrelSound* bank = kiwi::GetWaveBank();
    if (bank == nullptr)
        return false;
    const std::int32_t offset = m_blockOffset + static_cast<std::int32_t>(m_channels.size());
    if (!bank->LoadMemory(Absolute(offset), image, size))
        return false;
    m_channels.push_back(offset);
    return true;
}

std::vector<int> CSound::GetChannelNumbers() const {
    std::vector<int> numbers;
    for (std::int32_t offset : m_channels)
        numbers.push_back(Absolute(offset));
    return numbers;
}

}  // namespace partsengine
