#pragma once

#include <cstdint>

#include "foundation/contracts/surface_interface.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/input_bytes.h"

namespace decodecg {

// Reads a PMS file: 16-bit (RGB 5-6-5) colour with an optional 8-bit alpha
// part, or an 8-bit single channel that becomes an alpha-only surface. Both
// are run-length command streams filling rows from the top.
class CDecodePMS {
public:
    explicit CDecodePMS(ISurfaceFactory* factory) : m_factory(factory) {}
    virtual ~CDecodePMS() = default;

    // False on a short input, an unknown depth, a refused surface, or a data
    // offset or command that reaches past the input.
    bool Decode(const InputBytes& input, CCGSurface* image);

private:
    ISurfaceFactory* m_factory;
    int m_bitsPerPixel = 0;
    std::int32_t m_originX = 0;
    std::int32_t m_originY = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int64_t m_pixelOffset = 0;
    std::int64_t m_alphaOffset = 0;
};

}  // namespace decodecg
