/*
 * Forwards each channel operation to the CTrelSound that Bank() yields at that moment and keeps no
 * channel state of its own. The && chains and the ternary stop on a null bank, so nothing is
 * called through it.
 */
#include "sound/trel_sound_wave_bank.h"

#include "sound/kiwi_sound_engine.h"
#include "sound/trel_sound.h"

namespace kiwi {

CTrelSound* CTrelSoundWaveBank::Bank() const {
    return m_bank ? m_bank : GetWaveBank();
}

bool CTrelSoundWaveBank::LoadMemory(int n, const void* image, int size) {
    CTrelSound* bank = Bank();
    return bank && bank->LoadMemory(n, image, size);
}

bool CTrelSoundWaveBank::UnloadChannel(int n) {
    CTrelSound* bank = Bank();
    return bank && bank->UnloadChannel(n);
}

bool CTrelSoundWaveBank::IsPlaying(int n) {
    CTrelSound* bank = Bank();
    return bank && bank->IsPlaying(n);
}

int CTrelSoundWaveBank::GetLength(int n) {
    CTrelSound* bank = Bank();
    // A length of 0 therefore stands for a missing bank as well.
    return bank ? bank->GetLength(n) : 0;
}

bool CTrelSoundWaveBank::Seek(int n, int ms) {
    CTrelSound* bank = Bank();
    return bank && bank->Seek(n, ms);
}

bool CTrelSoundWaveBank::Play(int n) {
    CTrelSound* bank = Bank();
    return bank && bank->Play(n);
}

}  // namespace kiwi
