/*
 * Ties a mixer to an output that pulls it, or leaves the pulling to the owner of a manual device.
 * Opening has a fixed order: open the output paused, build the mixer at the granted rate, then
 * start. Buffers share ownership of the mixer with the device, so one that outlives the device
 * still has a mixer to call.
 */
#include "platform/audio/audio_device.h"

#include "platform/audio/audio_output_interface.h"
#include "platform/audio/audio_output_loader.h"
#include "platform/audio/mixer.h"
#include "platform/headless/headless.h"

namespace platform::audio {

std::unique_ptr<CAudioDevice> CAudioDevice::OpenOutput(std::string& why) {
    IAudioOutput* output = CreateAudioOutput(why);
    if (!output)
        return nullptr;
    std::unique_ptr<CAudioDevice> device(new CAudioDevice());
    int granted = kWantedRate;
    char reason[256] = {};
    // Opened paused: the mixer is made at the granted rate before the first pull.
    // Headless runs take SDL's dummy driver (it pulls the mix in real time and
    // plays nothing), unless SDL_AUDIODRIVER names another, such as disk.
    const char* driver = dialog::HeadlessRequested() ? "dummy" : nullptr;
    // The output keeps device.get() as callback context; the object is on the heap, so its address
    // holds when the unique_ptr is returned.
    if (!output->Open(driver, kWantedRate, &granted, &CAudioDevice::Pull, device.get(), reason,
                      sizeof(reason))) {
        why = reason[0] ? reason : "the audio output cannot be opened";
        // m_output is still null here, so the device's destructor does not destroy the output a
        // second time.
        output->Destroy();
        return nullptr;
    }
    device->m_mixer = std::make_shared<CMixer>(granted);
    device->m_output = output;
    output->Start();
    return device;
}

std::unique_ptr<CAudioDevice> CAudioDevice::CreateManual(int outputRate) {
    std::unique_ptr<CAudioDevice> device(new CAudioDevice());
    device->m_mixer = std::make_shared<CMixer>(outputRate);
    return device;
}

CAudioDevice::~CAudioDevice() {
    // Members are released after this body: Destroy ends the pulling first, so no Pull meets a
    // freed mixer.
    if (m_output)
        m_output->Destroy();
}

int CAudioDevice::GetSamplesPerSec() const {
    return m_mixer->GetOutputRate();
}

std::unique_ptr<CAudioBuffer> CAudioDevice::CreateBuffer(const PcmFormat& format, std::uint32_t bytes) {
    if (m_failCreations > 0) {
        --m_failCreations;
        return nullptr;
    }
    if (!format.IsSupported() || bytes == 0)
        return nullptr;
    return std::make_unique<CAudioBuffer>(m_mixer, format, bytes);
}

void CAudioDevice::Mix(std::int16_t* out, std::uint32_t frames) {
    m_mixer->Mix(out, frames);
}

void CAudioDevice::FailBufferCreations(int count) {
    m_failCreations = count;
}

void CAudioDevice::Pull(void* context, std::int16_t* out, std::uint32_t frames) {
    static_cast<CAudioDevice*>(context)->m_mixer->Mix(out, frames);
}

}  // namespace platform::audio
