#include <cstdint>

#include "sound/kiwi_sound_engine.h"

namespace kiwi {

namespace {

constexpr int kLastFunction = 38;

int IntArg(const kolm3vm::HLLCell* arguments, int index) {
    return static_cast<int>(static_cast<std::uint32_t>(arguments[index]));
}

void SetResult(kolm3vm::HLLCell* result, int value) {
    *result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

// a × b / 1000 in 64 bits (a sample count times a rate does not overflow),
// truncated toward zero, low 32 bits.
int MulDiv1000(int a, int b) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(product / 1000)));
}

// Every listed function answers; a missing bank or channel says 0 in the result.
int Call(int function, const kolm3vm::HLLCell* a) {
    CTrelSound* bgm = GetBGMBank();
    CTrelSound* wave = GetWaveBank();
    const auto arg = [a](int index) { return IntArg(a, index); };
    switch (function) {
        case 1:
            return bgm && bgm->Exists(arg(0));
        case 2:
            return PrepareBGM(arg(0), arg(1));
        case 3:
            return bgm && bgm->UnloadChannel(arg(0));
        case 4:
            return bgm && bgm->Play(arg(0));
        case 5:
            return StopBGM(arg(0));
        case 6:
            return IsPlayingBGM(arg(0));
        case 7:
            return SetBGMLoopCount(arg(0), arg(1));
        case 8:
            return bgm ? bgm->GetLoopCount(arg(0)) : 0;
        case 9:
            return bgm && bgm->Pause(arg(0));
        case 10:
            return bgm && bgm->Resume(arg(0));
        case 11:
            return bgm && bgm->IsPaused(arg(0));
        case 12:
            return FadeBGM(arg(0), arg(1), arg(2), arg(3));
        case 13:
            return bgm && bgm->StopFade(arg(0));
        case 14:
            return bgm && bgm->IsFading(arg(0));
        case 15:
            return GetBGMPosition(arg(0));
        case 16:
            return GetBGMLength(arg(0));
        case 17:
            return bgm && bgm->Seek(arg(0), arg(1));
        case 18:
            return MulDiv1000(arg(0), arg(1));
        case 19:
            return wave && wave->Exists(arg(0));
        case 20:
            return PrepareWave(arg(0), arg(1));
        case 21:
            return UnloadWave(arg(0));
        case 22:
            return PlayWave(arg(0));
        case 23:
            return StopWave(arg(0));
        case 24:
            return IsPlayingWave(arg(0));
        case 25:
            return FadeWave(arg(0), arg(1), arg(2), arg(3));
        case 26:
            return wave && wave->StopFade(arg(0));
        case 27:
            return wave && wave->IsFading(arg(0));
        case 28:
            return wave && wave->Seek(arg(0), arg(1));
        case 29:
            return GetWaveLength(arg(0));
        case 30:
            return wave ? wave->GetChannelGroup(arg(0)) : 0;
        case 31:
            return GetWaveEntryGroup(arg(0));
        case 32:
            return wave ? wave->GetEntryLength(arg(0)) : 0;
        // The group numbers scripts name: top, music, wave and three more.
        default:
            return function - 33;
    }
}

}  // namespace

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > kLastFunction)
        return false;
    if (function == 0) {
        SetPlayInBackground(IntArg(arguments, 0) != 0);
        return true;
    }
    SetResult(result, Call(function, arguments));
    return true;
}

}  // namespace kiwi
