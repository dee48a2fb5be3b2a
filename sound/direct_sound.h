#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/contracts/interface.h"
#include "platform/audio/audio_device.h"
#include "foundation/contracts/main_system_services.h"
#include "sound/direct_music_buffer.h"
#include "sound/direct_sound_buffer.h"
#include "sound/direct_sound_buffer_list.h"
#include "sound/noize_step_buf.h"

namespace kiwi {

// The sound device of one engine start: the device (null when none could be
// opened: every buffer then runs silent), the silent buffer that keeps it
// running and the lists of buffers by channel number: static buffers for
// the wave bank, streamed buffers for the music bank.
class CDirectSound : public IInterface {
public:
    // Opens a device; null when there is none (`why` says why, in UTF-8).
    using DeviceOpener = std::function<std::unique_ptr<platform::audio::CAudioDevice>(std::string& why)>;

    CDirectSound();
    ~CDirectSound() override;
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    // Drops every buffer and the device, opens the device anew and keeps the
    // timer (borrowed); with a device the silent buffer starts looping.
    // True in every case: no device is no failure of the engine.
    bool Init(ITimer* timer);

    // How Init opens the device; by default the host's output through the
    // audio module (platform::audio::CAudioDevice::OpenOutput). Set before
    // Init: a tool or test may hand in a manual device, or none (silent).
    void SetDeviceOpener(DeviceOpener opener) { m_opener = std::move(opener); }

    platform::audio::CAudioDevice* GetDevice() { return m_device.get(); }
    ITimer* GetTimer() { return m_timer; }
    CDirectSoundBufferList<CDirectSoundBuffer>& GetSoundBufferList() { return m_soundBuffers; }
    CDirectSoundBufferList<CDirectMusicBuffer>& GetMusicBufferList() { return m_musicBuffers; }

private:
    bool CreateDevice();
    void ReleaseAll();

    int m_refCount = 1;
    bool m_initErrorShown = false;
    DeviceOpener m_opener;
    ITimer* m_timer = nullptr;
    CNoizeStepBuf m_silentBuffer;
    CDirectSoundBufferList<CDirectSoundBuffer> m_soundBuffers;
    CDirectSoundBufferList<CDirectMusicBuffer> m_musicBuffers;
    // The device last: every buffer above is released before it.
    std::unique_ptr<platform::audio::CAudioDevice> m_device;
};

}  // namespace kiwi
