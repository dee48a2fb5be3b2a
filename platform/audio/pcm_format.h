#pragma once

#include <cstdint>

namespace platform::audio {

// Interleaved PCM as buffers hold it: 8-bit samples are unsigned, 16-bit
// samples signed little-endian.
struct PcmFormat {
    int channels = 0;
    int samplesPerSec = 0;
    int bitsPerSample = 0;

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    // What a buffer accepts: 1 or 2 channels, 8 or 16 bits, 1000..192000 Hz.
    bool IsSupported() const {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               samplesPerSec >= 1000 && samplesPerSec <= 192000;
    }
};

// Volume levels are hundredths of a decibel: 0 is full volume, kSilentLevel
// and below are silence.
inline constexpr int kSilentLevel = -10000;

}  // namespace platform::audio
