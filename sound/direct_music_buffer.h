#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/threads/critical_section.h"
#include "foundation/threads/event.h"
#include "foundation/threads/thread.h"
#include "platform/audio/audio_buffer.h"
#include "platform/audio/audio_device.h"
#include "foundation/contracts/main_system_services.h"
#include "sound/sound_buffer_interface.h"
#include "sound/sound_data_interface.h"
#include "sound/wave_format.h"

namespace kiwi {

// A streamed buffer: the sound file stays in memory in its stored form and a
// decode thread turns it into PCM half a second at a time, into a looping
// device buffer of one second whose halves it refills in turn. It plays a loop
// range a number of passes (0: endless), pauses, seeks and fades. Without a
// device it runs silent: nothing is decoded and the thread keeps time with the
// timer until it is stopped.
class CDirectMusicBuffer : public ISoundBuffer {
public:
    // Time spent decoding into the ring, for measuring: every fill must end
    // well within the half second the other half plays.
    struct FillTimes {
        std::uint64_t totalNs = 0;
        std::uint64_t longestNs = 0;
        int count = 0;
    };

    CDirectMusicBuffer(std::uint8_t* deviceLostShown, ITimer* timer, platform::audio::CAudioDevice* device);
    ~CDirectMusicBuffer() override;
    CDirectMusicBuffer(const CDirectMusicBuffer&) = delete;
    CDirectMusicBuffer& operator=(const CDirectMusicBuffer&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    bool Load(const void* data, std::uint32_t size) override;
    bool Unload() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    int GetVolume() override { return m_volume; }
    int GetPosition() override;
    int GetLength() override;
    void SetLoopCount(int count) override;
    int GetLoopCount() override { return m_loopCount; }
    void SetLoopRange(std::uint32_t start, std::uint32_t end) override;
    bool Pause() override;
    bool Resume() override;
    bool IsPaused() override { return m_paused; }
    bool Seek(int ms) override;
    bool Fade(int time, int volume, bool stopAfter) override;
    bool IsFading() override;
    bool StopFade() override;

    // For tests and tools: read their state, do not drive them.
    const platform::audio::CAudioBuffer* GetDeviceBuffer() const { return m_buffer.get(); }
    std::uint32_t GetRingSize() const { return m_ringSize; }
    std::uint32_t GetLoopStart() const { return m_loopStart; }
    std::uint32_t GetLoopEnd() const { return m_loopEnd; }
    // Counts the decode thread's passes through its wait; a caller that saw
    // it move twice knows the thread has looked at the cursor since.
    std::uint64_t GetPollCount() const { return m_polls; }
    FillTimes GetFillTimes();

private:
    static unsigned DecodeThread(void* self);
    static unsigned FadeThread(void* self);
    bool Decode();
    bool DecodeRunning();
    bool StopLocked();
    bool Fill(std::uint32_t offset, std::uint32_t length);
    bool DecodeInto(std::uint8_t* out, std::uint32_t bytes);
    bool ReadCursor(std::uint32_t& cursor);
    bool TogglePause();
    bool HandleSeek();
    bool ApplyFactor(double factor);
    int BlockAlignOrFallback();
    int SamplesPerSecOrFallback() {
        return m_format.GetSamplesPerSec() != 0 ? m_format.GetSamplesPerSec() : 44100;
    }
    std::uint32_t BytesToMs(std::uint64_t bytes);
    std::uint32_t Now() { return m_timer ? m_timer->GetTime() : 0; }
    void ReportDeviceLost();

    int m_refCount = 1;
    std::atomic<int> m_volume{0};
    std::uint8_t* m_deviceLostShown;
    std::uint32_t m_ringSize = 1;
    platform::audio::CAudioDevice* m_device;
    std::unique_ptr<platform::audio::CAudioBuffer> m_buffer;
    ISoundData* m_data = nullptr;
    ITimer* m_timer;
    std::atomic<int> m_loopCount{0};
    int m_passesDone = 0;
    std::uint32_t m_loopStart = 0;
    std::uint32_t m_loopEnd = 0;
    // Bytes of the loop range while the decode thread runs.
    std::uint32_t m_loopStartBytes = 0;
    std::uint32_t m_loopEndBytes = 0;
    std::uint32_t m_position = 0;
    std::uint32_t m_seekTarget = 0;
    std::atomic<std::uint32_t> m_startTime{0};
    std::uint32_t m_pauseStart = 0;
    std::atomic<std::uint32_t> m_pausedTime{0};
    bool m_stopAfterFade = false;
    int m_fadeTime = 0;
    std::uint32_t m_fadeStartTime = 0;
    std::atomic<double> m_factor{0.0};
    double m_targetFactor = 0.0;
    CWaveFormat m_format;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_seekPending{false};
    int m_length = 0;
    thread::CThread m_decodeThread;
    thread::CEvent m_stopEvent;
    thread::CEvent m_pauseEvent;
    thread::CEvent m_seekEvent;
    thread::CThread m_fadeThread;
    thread::CEvent m_fadeStopEvent;
    thread::CCriticalSection m_bufferLock;
    thread::CCriticalSection m_positionLock;
    thread::CCriticalSection m_loopLock;
    // Held for the whole of Stop, and by Play while it starts the thread: a
    // Stop from the fade thread must not meet a thread being started.
    std::recursive_mutex m_stopMutex;

    // Where the last counted pass ended, in bytes of the ring's whole run
    // since Play (written bytes and played bytes count alike), so that the
    // decode thread stops once that byte has been heard.
    std::uint64_t m_written = 0;
    std::uint64_t m_played = 0;
    std::uint64_t m_endMark = 0;
    bool m_endMarked = false;
    std::atomic<std::uint64_t> m_polls{0};
    std::mutex m_fillTimesMutex;
    FillTimes m_fillTimes;
};

}  // namespace kiwi
