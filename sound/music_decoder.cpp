/*
 * Chooses a decoder by the leading bytes of a memory image and returns the opened sound data
 * object, or releases it when opening or reading the format fails.
 */
#include "sound/music_decoder.h"

#include <cstring>

#include "sound/sound_data_ogg.h"
#include "sound/sound_data_wav.h"

namespace kiwi {

int CMusicDecoder::DetectFormat(const void* image) {
    const auto* bytes = static_cast<const char*>(image);
    if (std::memcmp(bytes, "Ogg", 3) == 0)
        return 1;
    if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return 0;
    return -1;
}

ISoundData* CMusicDecoder::Create(const void* image, std::uint32_t size, IWaveFormat* format) {
    // DetectFormat may read up to byte 11, the last of "WAVE", so shorter images are turned away
    // before it runs.
    if (!format || !image || size < 12)
        return nullptr;
    ISoundData* data = nullptr;
    switch (DetectFormat(image)) {
        case 0:
            data = new CSoundDataWav();
            break;
        case 1:
            data = decodeogg::CreateSoundData(decodeogg::kCLSID_SoundDataOgg);
            break;
        default:
            return nullptr;
    }
    if (data && data->OpenMemory(image, size) && data->GetFormat(format))
        return data;
    if (data)
        data->Release();
    return nullptr;
}

}  // namespace kiwi
