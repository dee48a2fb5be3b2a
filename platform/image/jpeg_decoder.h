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

// Receives decoded rows as they come: `count` rows of blue-green-red bytes,
// rowBytes apart, the first being row `firstRow` of the picture (top row 0).
// Must not throw.
using JpegRowSink = void (*)(void* context, const std::uint8_t* rows, std::size_t rowBytes, int firstRow,
                             int count);

// Decodes the stream a band of rows at a time into `band` (`bandRows` rows of
// rowBytes ≥ width × 3 bytes) and hands each band to the sink, top row first.
// The stream's own size must be exactly width × height (read it first with
// ReadJpegSize). False on any decode error or a stream that ends early; bands
// already handed over may then hold part of the picture.
bool DecodeJpegBgr(const void* data, std::size_t size, int width, int height, std::uint8_t* band,
                   std::size_t rowBytes, int bandRows, JpegRowSink sink, void* context);

// Decodes the stream straight into `height` rows of width × 4 bytes (blue,
// green, red, 0xFF), `pitch` apart from `firstRow`: for a destination of the
// picture's own size, with no copy. The same conditions and results as above.
bool DecodeJpegBgrx(const void* data, std::size_t size, int width, int height, std::uint8_t* firstRow,
                    std::size_t pitch);

}  // namespace platform::image
