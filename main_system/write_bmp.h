#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/contracts/surface_interface.h"

namespace kolm0 {

// A 24-bit bottom-up BMP of the surface's top-left width x height pixels.
// Rows are (width x 3 + 3) rounded down to a multiple of 4, padded with 0.
// False for a surface that is not 24 or 32 bits, or too small for the size.
bool MakeBMP(ISurface* surface, int width, int height, std::vector<std::uint8_t>& bytes);
// Writes MakeBMP's bytes whole or not at all: a failed write leaves the
// previous file as it was.
bool WriteBMP(ISurface* surface, const std::string& path, int width, int height);

}  // namespace kolm0
