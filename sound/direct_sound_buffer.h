#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/threads/critical_section.h"
#include "foundation/threads/event.h"
#include "foundation/threads/thread.h"
#include "platform/audio/audio_buffer.h"
#include "platform/audio/audio_device.h"
#include "foundation/contracts/main_system_services.h"
#include "sound/sound_buffer_interface.h"

namespace kiwi {

// A static buffer: the whole decoded sound in one device buffer, played by a
// play thread of its own (passes, end) and faded by a fade thread. Without a
// device it runs silent: its threads keep time with the timer and every query
// still answers.
class CDirectSoundBuffer : public ISoundBuffer {
public:
    // `deviceLostShown` is the owning list's byte: the device-lost box is
    // shown once per list. The timer and the device are borrowed; a null
    // device means silent mode.
    CDirectSoundBuffer(std::uint8_t* deviceLostShown, ITimer* timer, platform::audio::CAudioDevice* device);
    ~CDirectSoundBuffer() override;

    int AddRef() override;
    int Release() override;

    bool Load(const void* data, std::uint32_t size) override;
    bool Unload() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    int GetVolume() override { return m_volume; }
    int GetPosition() override;
    int GetLength() override { return m_length; }
    void SetLoopCount(int count) override { m_loopCount = count; }
    int GetLoopCount() override { return m_loopCount; }
    void SetLoopRange(std::uint32_t, std::uint32_t) override {}
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool IsPaused() override { return false; }
    bool Seek(int ms) override;
    bool Fade(int time, int volume, bool stopAfter) override;
    bool IsFading() override;
    bool StopFade() override;

    // The device buffer holding the sound, null when none (silent mode, or
    // nothing loaded). For tests and tools: read its state, do not drive it.
    const platform::audio::CAudioBuffer* GetDeviceBuffer() const { return m_buffer.get(); }

    // Volume 0..100 as a device level in hundredths of a decibel.
    static int VolumeToLevel(int volume);

private:
    static unsigned PlayThread(void* self);
    static unsigned FadeThread(void* self);
    bool PlayThreadRunning();  // m_stopMutex held
    bool PlayCounted();
    bool PlayEndless();
    bool CheckStall();
    std::uint64_t MsToBytes(std::uint64_t ms) const;
    int BlockAlignOrFallback() const;
    void ReleaseSound();
    bool CreateDeviceBuffer(const std::string& pcm);
    void ReportDeviceLost();
    void SetVolumeNow(int volume);
    bool StopThread(thread::CThread& thread, thread::CEvent& event, const char* timeoutText,
                    const char* brokenText);
    std::uint32_t Now() { return m_timer ? m_timer->GetTime() : 0; }

    int m_refCount = 1;
    std::atomic<int> m_volume{0};
    std::uint8_t* m_deviceLostShown;
    ITimer* m_timer;
    platform::audio::CAudioDevice* m_device;
    std::unique_ptr<platform::audio::CAudioBuffer> m_buffer;
    std::atomic<int> m_loopCount{1};
    int m_fadeTime = 0;
    int m_fadeVolume = 0;
    bool m_stopAfterFade = false;
    std::uint32_t m_fadeStartTime = 0;
    std::atomic<std::uint32_t> m_startTime{0};
    std::uint32_t m_stallStart = 0;
    int m_length = 0;
    std::uint32_t m_dataSize = 0;
    thread::CThread m_playThread;
    thread::CEvent m_stopEvent;
    thread::CEvent m_endEvent;
    thread::CThread m_fadeThread;
    thread::CEvent m_fadeStopEvent;
    thread::CCriticalSection m_bufferLock;
    // Stop may come from the window thread and the fade thread at once;
    // Play starts the play thread under it too.
    std::mutex m_stopMutex;
    std::string m_deferredError;
    int m_samplesPerSec = 0;
    int m_blockAlign = 0;
    int m_bitsPerSample = 0;
    int m_channels = 0;
};

}  // namespace kiwi
