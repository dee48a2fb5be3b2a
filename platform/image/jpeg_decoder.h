#pragma once

#include <cstddef>
#include <cstdint>

// The JPEG library as the image decoders see it: read a stream's frame size,
// and decode a whole stream into blue-green-red rows of a caller's buffer.
// Backed by libjpeg-turbo; every library error comes back as false, nothing
// is thrown and nothing is left allocated.
namespace platform::image {

struct JpegSize {
    int width = 0;
    int height = 0;
};

// Reads the frame header; false when the bytes do not start a JPEG stream the
// library accepts (or its size is 0).
bool ReadJpegSize(const void* data, std::size_t size, JpegSize& jpegSize);

// Decodes the stream into `height` rows of width × 3 bytes (blue, green, red),
// `rowBytes` apart, top row first. The stream's own size must be exactly
// width × height (read it first with ReadJpegSize); rowBytes ≥ width × 3 and
// the buffer holds rowBytes × height bytes. False on any decode error; rows
// already written may then hold part of the picture.
bool DecodeJpegBgr(const void* data, std::size_t size, std::uint8_t* buffer, std::size_t rowBytes, int width,
                   int height);

}  // namespace platform::image
