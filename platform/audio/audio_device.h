#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_buffer.h"
#include "platform/audio/pcm_format.h"

namespace platform::audio {

class CMixer;
class IAudioOutput;

// The sound device: one mixer of buffers and, when opened on the host, the
// output that pulls the mix (16-bit stereo). Opened once per engine start.
class CAudioDevice {
public:
    // The rate asked of the host; the rate it grants is taken.
    static constexpr int kWantedRate = 44100;

    // Opens the host's output through the audio output module (loaded on the
    // first call, see audio_output_loader.h): SDL's audio driver; headless
    // (VELTORUN_HEADLESS=1) SDL's dummy driver unless SDL_AUDIODRIVER names
    // another. Null when there is none; `why` says so in UTF-8.
    static std::unique_ptr<CAudioDevice> OpenOutput(std::string& why);
    // A device that nothing pulls from: its owner calls Mix (tests, measuring).
    static std::unique_ptr<CAudioDevice> CreateManual(int outputRate = kWantedRate);

    ~CAudioDevice();
    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;

    int GetSamplesPerSec() const;

    // A stopped buffer of `bytes` bytes of silence in the format, cursor 0,
    // level 0; null for an unsupported format or 0 bytes. The buffer may
    // outlive the device.
    std::unique_ptr<CAudioBuffer> CreateBuffer(const PcmFormat& format, std::uint32_t bytes);

    // Mixes the next `frames` stereo frames of every playing buffer. A device
    // with an output is pulled by it; call this only on a manual device.
    void Mix(std::int16_t* out, std::uint32_t frames);

    // Test hook: the next `count` CreateBuffer calls fail as a lost device's would.
    void FailBufferCreations(int count);

private:
    CAudioDevice() = default;
    static void Pull(void* context, std::int16_t* out, std::uint32_t frames);

    std::shared_ptr<CMixer> m_mixer;
    IAudioOutput* m_output = nullptr;
    int m_failCreations = 0;
};

}  // namespace platform::audio
