#pragma once

#include <cstdint>
#include <vector>

#include "parts/sounds/sound_interface.h"

namespace partsengine {

// A part sound: one wave-bank sound number (or a wave image held in memory)
// loaded into up to `maximum` channels of its own block, so that that many
// copies can play at once. Channel offsets are relative to the manager's base
// channel; the wave bank is the sound engine's. Window thread only.
class CSound : public ISound {
public:
    CSound(std::int32_t baseChannel, std::int32_t blockOffset, std::int32_t maximum);

    int AddRef() override { return ++m_refs; }
    // At 0 the sound stops and unloads its channels and is deleted.
    int Release() override;
    bool Play() override;
    bool IsPlaying() override;
    // False at the first channel that is gone or does not stop, or without a wave bank.
    bool Stop() override;

    // Binds the sound to a bank sound number: channels in use are re-loaded
    // when the number changes, then one more channel is taken while fewer
    // than the maximum are in use. False when any load fails.
    bool SetData(std::int32_t number);
    // Loads a wave image into one more channel; true without loading when
    // every channel is in use.
    bool LoadMemory(const void* image, int size);

    int GetRefCount() const { return m_refs; }
    std::int32_t GetBoundSound() const { return m_boundSound; }
    std::int32_t GetBlockOffset() const { return m_blockOffset; }
    // Absolute wave-bank channel numbers in the order taken.
    std::vector<int> GetChannelNumbers() const;

protected:
    ~CSound() override;

private:
    // Loads the entry into the channel (made when missing) and applies its
    // computed volume at once.
    bool LoadEntryInto(std::int32_t offset, std::int32_t number);
    int Absolute(std::int32_t offset) const { return m_baseChannel + offset; }

    std::int32_t m_blockOffset;
    std::int32_t m_maxChannels;
    std::int32_t m_minInterval = 50;
    int m_refs = 1;
    std::vector<std::int32_t> m_channels;
    std::int32_t m_boundSound = 0;
    std::uint32_t m_lastPlay = 0;
    // The manager's base channel, kept here: a sound a user still holds may
    // outlive its manager.
    std::int32_t m_baseChannel;
};

}  // namespace partsengine
