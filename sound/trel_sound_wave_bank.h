#pragma once

#include "sound/wave_bank_interface.h"

namespace kiwi {

class CTrelSound;

// The wave-bank operations over a CTrelSound; the bank is asked for on each
// call (GetWaveBank when none was given), so a bank made or dropped later is
// seen, and every operation fails while there is none.
class CTrelSoundWaveBank : public IWaveBank {
public:
    explicit CTrelSoundWaveBank(CTrelSound* bank = nullptr) : m_bank(bank) {}
    virtual ~CTrelSoundWaveBank() = default;

    bool LoadMemory(int n, const void* image, int size) override;
    bool UnloadChannel(int n) override;
    bool IsPlaying(int n) override;
    int GetLength(int n) override;
    bool Seek(int n, int ms) override;
    bool Play(int n) override;

private:
    CTrelSound* Bank() const;

    CTrelSound* m_bank;
};

}  // namespace kiwi
