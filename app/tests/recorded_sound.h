#pragma once

// What the sound tests hear in SDL's disk recording of a game.
#include <cmath>

#include "sound/direct_sound_buffer.h"
#include "testing/sample_sound_banks.h"

namespace recordedsound {

// SDL's disk driver records what the output was given: 16-bit stereo.
inline constexpr double kOutputRate = 44100.0;

// The amplitude a tone has after the device level of the volume.
inline double Heard(const testsupport::SampleTone& tone, int volume) {
    return tone.amplitude * std::pow(10.0, kiwi::CDirectSoundBuffer::VolumeToLevel(volume) / 2000.0);
}

}  // namespace recordedsound
