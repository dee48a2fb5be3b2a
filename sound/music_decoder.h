#pragma once

#include <cstdint>

#include "sound/sound_data_interface.h"
#include "sound/wave_format_interface.h"

namespace kiwi {

// Picks the sound data kind of a memory image from its first bytes.
class CMusicDecoder {
public:
    CMusicDecoder() = default;
    virtual ~CMusicDecoder() = default;

    // 1 for "Ogg" at the start, 0 for "RIFF" with "WAVE" at byte 8, else -1.
    // The image must hold at least 12 bytes.
    int DetectFormat(const void* image);
    // An open sound data object for the image (one reference for the caller)
    // with its format copied into `format`; null for a null format, an image
    // below 12 bytes, an unknown kind or an image that does not open.
    ISoundData* Create(const void* image, std::uint32_t size, IWaveFormat* format);
};

}  // namespace kiwi
