#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/pcm_format.h"

namespace platform::audio {

class CMixer;

// One sound buffer of a device: a block of PCM in its own format that the
// mixer plays once or looping from the play cursor. Made by
// CAudioDevice::CreateBuffer; it may outlive the device (it then plays
// nowhere). Every operation may be called from any thread.
class CAudioBuffer {
public:
    // Status bits of GetStatus.
    static constexpr std::uint32_t kStatusPlaying = 1;
    static constexpr std::uint32_t kStatusLooping = 4;

    CAudioBuffer(std::shared_ptr<CMixer> mixer, const PcmFormat& format, std::uint32_t bytes);
    ~CAudioBuffer();
    CAudioBuffer(const CAudioBuffer&) = delete;
    CAudioBuffer& operator=(const CAudioBuffer&) = delete;

    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_data.size()); }

    // Hands out `bytes` bytes from `offset` to write (0 bytes: the whole
    // buffer): the first region runs to the buffer's end at most, the second
    // (null, 0 bytes when not needed) continues from the buffer's start. A ring
    // writer locks the part the cursor has left. False for an offset not below
    // the size or more bytes than the buffer holds, and while a lock is open.
    bool Lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* firstBytes,
              void** second, std::uint32_t* secondBytes);
    // Ends the open lock; false when none is open.
    bool Unlock();

    // Starts playing at the play cursor, once to the end or looping. A
    // playing buffer keeps its cursor and only takes the new looping choice.
    bool Play(bool looping);
    // Stops and keeps the cursor; always true.
    bool Stop();
    // The play cursor in bytes: where the mixer reads next, a whole frame.
    // After a single pass has reached its end the cursor is back at 0.
    std::uint32_t GetCurrentPosition() const;
    // Moves the play cursor (rounded down to a whole frame); false when it is
    // not below the size.
    bool SetCurrentPosition(std::uint32_t bytes);
    std::uint32_t GetStatus() const;

    // Level in hundredths of a decibel, kSilentLevel..0; the gain is
    // 10^(level / 2000). Below kSilentLevel reads as kSilentLevel; a positive
    // level is refused (false) and the old one kept.
    bool SetVolume(int level);
    int GetVolume() const;

    // Called when a playing buffer stops: at its end or by Stop (not when a
    // stopped buffer is stopped again). Runs on the thread that stopped it
    // (the output's thread at the end), with no lock of the buffer held but
    // while the mixer delivers it: it must not call this buffer or its
    // device, only signal (set an event).
    void SetStopNotification(std::function<void()> notify);

private:
    friend class CMixer;
    // Adds the next frames of a playing buffer into the mixer's accumulator;
    // true when a buffer played once has reached its end. Mixer lock held.
    bool MixInto(std::int32_t* accumulator, std::uint32_t frames, int outputRate);
    template <int kBits, int kChannels, bool kResample>
    bool MixFrames(std::int32_t* accumulator, std::uint32_t frames, std::uint64_t step);

    std::shared_ptr<CMixer> m_mixer;
    PcmFormat m_format;
    std::vector<std::uint8_t> m_data;
    std::uint32_t m_frames = 0;
    bool m_locked = false;
    // All below guarded by the mixer's lock.
    bool m_playing = false;
    bool m_looping = false;
    std::uint64_t m_position = 0;  // frames, 32.32 fixed point
    int m_level = 0;
    std::int32_t m_gain = 65536;  // 16.16 fixed point
    std::function<void()> m_notify;
};

}  // namespace platform::audio
