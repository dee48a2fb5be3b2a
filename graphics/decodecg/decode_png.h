#pragma once

#include "foundation/contracts/surface_interface.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/input_bytes.h"

namespace decodecg {

// Reads a PNG through libpng: grey 8/16 and palette 8 become alpha-only
// (the sample or index is the alpha), RGB 8/16 colour, RGBA 8 colour and
// alpha. libpng errors (bad CRC, truncated data) fail the decode inside it.
class CDecodePNG {
public:
    explicit CDecodePNG(ISurfaceFactory* factory) : m_factory(factory) {}
    virtual ~CDecodePNG() = default;

    bool Decode(const InputBytes& input, CCGSurface* image);

private:
    ISurfaceFactory* m_factory;
};

}  // namespace decodecg
