#pragma once

#include <cstdint>

#include "foundation/contracts/surface_interface.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/input_bytes.h"

namespace decodecg {

// Reads a QNT file (versions 0 to 2): a predicted 24-bit colour stream coded in
// 2 × 2 blocks and a predicted alpha stream, each one zlib stream.
class CDecodeQNT {
public:
    explicit CDecodeQNT(ISurfaceFactory* factory) : m_factory(factory) {}
    virtual ~CDecodeQNT() = default;

    // Fills the image (inner surface and origin); false on a short or unknown
    // header, a stream outside the input or one zlib rejects, or a refused
    // surface.
    bool Decode(const InputBytes& input, CCGSurface* image);

private:
    ISurfaceFactory* m_factory;
    std::int32_t m_originX = 0;
    std::int32_t m_originY = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_bitsPerPixel = 0;
    std::int64_t m_headerSize = 0;
    std::int64_t m_pixelSize = 0;
    std::int64_t m_alphaSize = 0;
};

}  // namespace decodecg
