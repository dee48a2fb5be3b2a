#pragma once

#include <memory>

#include "platform/audio/audio_device.h"

namespace kiwi {

// The silent buffer: 0.4 s of 44100 Hz 16-bit stereo silence that plays
// looping for the device's whole life.
class CNoizeStepBuf {
public:
    static constexpr std::uint32_t kBytes = 70560;

    CNoizeStepBuf() = default;
    virtual ~CNoizeStepBuf() = default;
    CNoizeStepBuf(const CNoizeStepBuf&) = delete;
    CNoizeStepBuf& operator=(const CNoizeStepBuf&) = delete;

    // Makes the buffer on the device and fills it with zeros; false when the
    // buffer cannot be made or filled.
    bool Create(platform::audio::CAudioDevice* device);
    // Plays it looping; false without a buffer.
    bool PlayLooping();
    void ReleaseBuffer();

private:
    platform::audio::CAudioDevice* m_device = nullptr;
    std::unique_ptr<platform::audio::CAudioBuffer> m_buffer;
};

}  // namespace kiwi
