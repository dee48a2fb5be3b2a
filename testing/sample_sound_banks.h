#pragma once

#include <string>

// The sound banks of the bundled sample game, written at build time: a wave
// bank with a short tone effect (sound 1) and a voice (sound 2), and a music
// bank with one looping piece (sound 1). Each sound is a pure tone, stereo at
// 44100 Hz, so a recording of the output tells them apart by pitch: the
// effect and the music as 16-bit WAV, the voice as Ogg Vorbis.
namespace testsupport {

struct SampleTone {
    double hertz;
    double amplitude;  // of full scale
    double seconds;
};

inline constexpr SampleTone kSampleEffect{1000.0, 0.6, 0.5};
inline constexpr SampleTone kSampleVoice{600.0, 0.6, 0.3};
inline constexpr SampleTone kSampleMusic{330.0, 0.6, 2.0};

// Writes PREFIX + "WA.qpk", "WA.wai", "BA.qpk" and "BA.bgi" into the folder
// (host paths). False with `error` set when a file cannot be written.
bool WriteSampleSoundBanks(const std::string& folder, const std::string& prefix, std::string& error);

}  // namespace testsupport
