// The script library "KiwiSoundEngine": the scripts' music and wave channels.
#include <array>
#include <cstdint>
#include <utility>

#include "sound/kiwi_sound_engine.h"

namespace kiwi {

namespace {

using kolm3vm::CLibraryCall;
using kolm3vm::SLibraryFunction;

// Every argument is an int; the function gets the argument cells in order and
// its answer is the int result (yes/no as 1/0).
template <typename Result, typename... Ints, std::size_t... Index>
int CallOnInts(Result (*function)(Ints...), const CLibraryCall& c, std::index_sequence<Index...>) {
    return static_cast<int>(function(c.Int(static_cast<int>(Index))...));
}

template <typename Result, typename... Ints, std::size_t... Index>
int CallOnInts(CTrelSound& bank, Result (CTrelSound::*operation)(Ints...), const CLibraryCall& c,
               std::index_sequence<Index...>) {
    return static_cast<int>((bank.*operation)(c.Int(static_cast<int>(Index))...));
}

template <typename Result, typename... Ints>
int CallOnInts(Result (*function)(Ints...), const CLibraryCall& c) {
    return CallOnInts(function, c, std::index_sequence_for<Ints...>{});
}

template <typename Result, typename... Ints>
int CallOnInts(CTrelSound& bank, Result (CTrelSound::*operation)(Ints...), const CLibraryCall& c) {
    return CallOnInts(bank, operation, c, std::index_sequence_for<Ints...>{});
}

// An engine function.
template <auto Function>
void Engine(const CLibraryCall& c) {
    c.SetInt(CallOnInts(Function, c));
}

// An operation of one bank; a missing bank (before the start, after the
// finalizer) answers 0.
template <auto Operation>
void BGM(const CLibraryCall& c) {
    CTrelSound* bgm = GetBGMBank();
    c.SetInt(bgm ? CallOnInts(*bgm, Operation, c) : 0);
}

template <auto Operation>
void Wave(const CLibraryCall& c) {
    CTrelSound* wave = GetWaveBank();
    c.SetInt(wave ? CallOnInts(*wave, Operation, c) : 0);
}

// (flag): the result is not written.
void PlayInBackground(const CLibraryCall& c) {
    SetPlayInBackground(c.Int(0) != 0);
}

// a × b / 1000 in 64 bits (a sample count times a rate does not overflow),
// truncated toward zero, low 32 bits.
int MulDiv1000(int a, int b) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(product / 1000)));
}

// Arguments: n a channel, number a sound of the bank, times and positions in ms.
constexpr std::array<SLibraryFunction, 39> kFunctions = {{
    {0, "SetPlayInBackground", &PlayInBackground},
    {1, "ExistsBGM", &BGM<&CTrelSound::Exists>},  // (number)
    {2, "PrepareBGM", &Engine<&PrepareBGM>},      // (n, number)
    {3, "UnloadBGM", &BGM<&CTrelSound::UnloadChannel>},
    {4, "PlayBGM", &BGM<&CTrelSound::Play>},
    {5, "StopBGM", &Engine<&StopBGM>},
    {6, "IsPlayingBGM", &Engine<&IsPlayingBGM>},
    {7, "SetBGMLoopCount", &Engine<&SetBGMLoopCount>},  // (n, count)
    {8, "GetBGMLoopCount", &BGM<&CTrelSound::GetLoopCount>},
    {9, "PauseBGM", &BGM<&CTrelSound::Pause>},
    {10, "ResumeBGM", &BGM<&CTrelSound::Resume>},
    {11, "IsPausedBGM", &BGM<&CTrelSound::IsPaused>},
    {12, "FadeBGM", &Engine<&FadeBGM>},  // (n, time, volume, stop after)
    {13, "StopFadeBGM", &BGM<&CTrelSound::StopFade>},
    {14, "IsFadingBGM", &BGM<&CTrelSound::IsFading>},
    {15, "GetBGMPosition", &Engine<&GetBGMPosition>},
    {16, "GetBGMLength", &Engine<&GetBGMLength>},
    {17, "SeekBGM", &BGM<&CTrelSound::Seek>},  // (n, ms)
    {18, "MulDiv1000", &Engine<&MulDiv1000>},  // (a, b)
    {19, "ExistsWave", &Wave<&CTrelSound::Exists>},
    {20, "PrepareWave", &Engine<&PrepareWave>},
    {21, "UnloadWave", &Engine<&UnloadWave>},
    {22, "PlayWave", &Engine<&PlayWave>},
    {23, "StopWave", &Engine<&StopWave>},
    {24, "IsPlayingWave", &Engine<&IsPlayingWave>},
    {25, "FadeWave", &Engine<&FadeWave>},
    {26, "StopFadeWave", &Wave<&CTrelSound::StopFade>},
    {27, "IsFadingWave", &Wave<&CTrelSound::IsFading>},
    {28, "SeekWave", &Wave<&CTrelSound::Seek>},
    {29, "GetWaveLength", &Engine<&GetWaveLength>},
    {30, "GetWaveChannelGroup", &Wave<&CTrelSound::GetChannelGroup>},
    {31, "GetWaveEntryGroup", &Engine<&GetWaveEntryGroup>},
    {32, "GetWaveEntryLength", &Wave<&CTrelSound::GetEntryLength>},
    // The group numbers scripts name: top, music, wave and three more.
    {33, "GetTopGroup", &kolm3vm::GiveInt<0>},
    {34, "GetBGMDefaultGroup", &kolm3vm::GiveInt<1>},
    {35, "GetWaveDefaultGroup", &kolm3vm::GiveInt<2>},
    {36, "GetGroup3", &kolm3vm::GiveInt<3>},
    {37, "GetGroup4", &kolm3vm::GiveInt<4>},
    {38, "GetGroup5", &kolm3vm::GiveInt<5>},
}};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace kiwi
