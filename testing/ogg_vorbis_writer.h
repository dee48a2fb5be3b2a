#pragma once

#include <cstdint>
#include <vector>

// Writes Ogg Vorbis images with libvorbisenc from samples made at test time.
namespace testsupport {

// Encodes interleaved samples in [-1, 1] (frames x channels of them) at
// variable bit rate; empty when the encoder refuses the format.
std::vector<char> BuildOggVorbis(int channels, int samplesPerSec, const std::vector<float>& interleaved,
                                 float quality = 0.3f);

// `frames` frames of a tone, each channel at its own pitch.
std::vector<float> MakeToneSamples(int channels, int samplesPerSec, std::uint32_t frames);

}  // namespace testsupport
