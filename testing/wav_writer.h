#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Writes RIFF/WAVE images for tests and seeds, well-formed or bent in the ways
// the sound data reader must withstand.
namespace testsupport {

struct WavSpec {
    int formatTag = 1;
    int channels = 2;
    int samplesPerSec = 44100;
    int bitsPerSample = 16;
    // When set, written in place of rate x channels x bits / 8.
    std::optional<std::uint32_t> avgBytesPerSec;
    // 16, or 18 with a zero extra-size field.
    int fmtSize = 16;
    // A "LIST" chunk between "fmt " and "data".
    bool listChunk = false;
    // When set, the size the "data" chunk claims (the bytes written stay the PCM's).
    std::optional<std::uint32_t> claimedDataSize;
};

std::vector<char> BuildWav(const WavSpec& spec, const std::vector<std::uint8_t>& pcm);

// `frames` frames of a tone in the format (8-bit unsigned, 16- or 24-bit
// signed little-endian), each channel at its own pitch, so that any shift,
// swap or drop of samples shows. Slightly off centre: no 16-bit frame is
// silent, so a capture's gaps can be told from the sound.
std::vector<std::uint8_t> MakeTonePcm(int channels, int samplesPerSec, int bitsPerSample,
                                      std::uint32_t frames);

}  // namespace testsupport
