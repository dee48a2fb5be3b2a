// Sound file images (WAV and Ogg Vorbis) as the sound data factory opens them:
// the format, reads in steps, seeks, then the whole image loaded into a static
// buffer of a device nobody pulls from (and into a silent one).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/audio/audio_device.h"
#include "sound/direct_sound_buffer.h"
#include "sound/music_decoder.h"
#include "sound/wave_format.h"

namespace {

// A static buffer reads the whole PCM at once; past this a declared Ogg
// length is not loaded (an Ogg image may declare far more than it holds).
constexpr std::uint32_t kLoadLimit = 8u << 20;

class CFixedTimer : public ITimer {
public:
    std::uint32_t GetTime() override { return 1000; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    const auto size32 = static_cast<std::uint32_t>(size);
    kiwi::CWaveFormat format;
    kiwi::CMusicDecoder decoder;
    ISoundData* sound = decoder.Create(data, size32, &format);
    if (!sound)
        return 0;
    const std::uint32_t total = sound->GetSize();
    std::vector<std::uint8_t> buffer(4096);
    std::uint32_t got = 0;
    std::uint32_t read = 0;
    // Reads in uneven steps (at most the buffer's size) up to 256 KiB of PCM.
    for (std::uint32_t step = 1; read < (256u << 10) && sound->Read(buffer.data(), step, &got);
         step = std::min<std::uint32_t>(step * 3 + 7, 4000)) {
        fuzzsupport::Touch(buffer.data(), got);
        read += got;
    }
    const std::uint32_t targets[] = {0, total / 2, total > 0 ? total - 1 : 0, total, size32};
    for (std::uint32_t target : targets) {
        if (sound->Seek(target) && sound->Read(buffer.data(), 4096, &got))
            fuzzsupport::Touch(buffer.data(), got);
        volatile std::int64_t position = sound->GetPosition();
        (void)position;
    }
    sound->Release();

    if (total > kLoadLimit)
        return 0;
    CFixedTimer timer;
    std::uint8_t lost = 0;
    auto device = platform::audio::CAudioDevice::CreateManual(44100);
    {
        kiwi::CDirectSoundBuffer playing(&lost, &timer, device.get());
        if (playing.Load(data, size32)) {
            std::vector<std::int16_t> out(2 * 512);
            playing.Seek(playing.GetLength() / 2);
            device->Mix(out.data(), 512);
        }
        kiwi::CDirectSoundBuffer silent(&lost, &timer, nullptr);
        silent.Load(data, size32);
    }
    return 0;
}
