#pragma once

namespace kiwi {

// The channel operations of a sound bank that the 3D engine's effect sounds
// use. The program hands the running wave bank (CTrelSoundWaveBank) to the 3D
// component; without one no effect sound plays.
class IWaveBank {
public:
    // Creates channel n when needed and loads a wave file image into it;
    // false for no data, a size of 0 or less or a failed load. Does not play.
    virtual bool LoadMemory(int n, const void* image, int size) = 0;
    virtual bool UnloadChannel(int n) = 0;
    virtual bool IsPlaying(int n) = 0;
    // Milliseconds; 0 without the channel.
    virtual int GetLength(int n) = 0;
    virtual bool Seek(int n, int ms) = 0;
    virtual bool Play(int n) = 0;

protected:
    virtual ~IWaveBank() = default;
};

}  // namespace kiwi
