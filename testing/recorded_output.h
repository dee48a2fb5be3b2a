#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reading what a run of the program put out: a presented picture (PNG) and the
// sound SDL's disk audio driver recorded (16-bit stereo, little-endian). The
// player check compares them with the sample's references.
namespace testsupport {

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel
};

// False when the file is missing or not a PNG.
bool ReadRgbaPng(const std::string& path, RgbaPicture& picture);

// The pixels of two pictures of one size where a colour channel (alpha left
// out) is more than `channelTolerance` away.
std::size_t DifferingPixels(const RgbaPicture& a, const RgbaPicture& b, int channelTolerance);

// The left channel of a 16-bit stereo recording.
std::vector<std::int16_t> ReadLeftChannel(const std::string& path);

// The largest amplitude (fraction of full scale) of the pitch over windows of
// 0.1 s: the Fourier coefficient at that pitch, which tones a whole multiple of
// 10 Hz away do not reach.
double LoudestToneAt(const std::vector<std::int16_t>& samples, double sampleRate, double hertz);

}  // namespace testsupport
