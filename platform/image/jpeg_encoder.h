#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Baseline JPEG writing with libjpeg-turbo, for screenshots.
namespace platform::image {

// Encodes `height` rows of `width` pixels, three bytes each in the order
// blue, green, red, `rowBytes` apart, as a baseline JPEG in YCbCr with 2 x 2
// chroma subsampling (four luma blocks to one block of each chroma) at
// `quality` (1-100). False (and `out` empty) on any library error.
bool EncodeJpegBgr(const std::uint8_t* pixels, int width, int height, std::size_t rowBytes, int quality,
                   std::vector<std::uint8_t>& out);

}  // namespace platform::image
