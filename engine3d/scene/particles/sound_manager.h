#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "foundation/threads/critical_section.h"

class ITimer;

namespace kiwi {
class IWaveBank;
}

namespace sealengine {

// The 3D component's one service for effect sounds: hands out sound
// channel numbers to the running effects and keeps the guard that stops an
// effect from restarting a sound that a previous start still plays. It also
// carries the wave bank the effects play on (none: no effect sound).
class CSoundManager {
public:
    static constexpr int kFirstChannel = 5000;

    CSoundManager() = default;
    virtual ~CSoundManager() = default;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // The smallest number from 5000 on that is not in use, now marked used.
    int AllocateChannel();
    // Nothing happens for a number that is not in use.
    void FreeChannel(int number);
    // May the sound be started at offset (ms) of a sound of length ms? Without
    // a timer never; while an earlier start still sounds only when the wanted
    // position is at least 200 ms from where that start has reached.
    bool CheckRepeat(int offset, int length, const std::string& name);
    // The notional start of the sound: now - offset.
    void RecordStart(const std::string& name, int offset);

    void SetTimer(ITimer* timer) { m_timer = timer; }
    void SetWaveBank(kiwi::IWaveBank* bank) { m_waveBank = bank; }
    kiwi::IWaveBank* GetWaveBank() const { return m_waveBank; }
    bool IsChannelInUse(int number);

private:
    ITimer* m_timer = nullptr;
    int m_firstChannel = kFirstChannel;
    std::set<int> m_channels;
    thread::CCriticalSection m_lock;
    std::map<std::string, std::uint32_t> m_soundStarts;
    kiwi::IWaveBank* m_waveBank = nullptr;
};

}  // namespace sealengine
