#pragma once

#include <cstdint>

#include "foundation/contracts/interface.h"

// A sound buffer of a channel, static or streamed. Volumes are 0..100
// (percent); times and positions are milliseconds unless said otherwise.
class ISoundBuffer : public IInterface {
public:
    // Decodes a sound file image (WAV or Ogg Vorbis) held in memory.
    virtual bool Load(const void* data, std::uint32_t size) = 0;
    virtual bool Unload() = 0;
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual int GetVolume() = 0;
    virtual int GetPosition() = 0;
    virtual int GetLength() = 0;
    // Number of passes; 0 is endless.
    virtual void SetLoopCount(int count) = 0;
    virtual int GetLoopCount() = 0;
    // Loop range in sample frames (streamed buffers).
    virtual void SetLoopRange(std::uint32_t start, std::uint32_t end) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool IsPaused() = 0;
    virtual bool Seek(int ms) = 0;
    // Changes the volume to `volume` over `time` ms, then stops when asked.
    virtual bool Fade(int time, int volume, bool stopAfter) = 0;
    virtual bool IsFading() = 0;
    virtual bool StopFade() = 0;
};
