#pragma once

#include "foundation/contracts/surface_interface.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/input_bytes.h"

namespace decodecg {

// Reads a TGA of type 2 (uncompressed) or 10 (run-length), 24 or 32 bits a
// pixel, always from offset 18 and bottom row first. A run past a row's end
// is cut there. False on a short input, another type or depth, pixels that
// reach past the input or a refused surface.
class CDecodeTGA {
public:
    explicit CDecodeTGA(ISurfaceFactory* factory) : m_factory(factory) {}
    virtual ~CDecodeTGA() = default;

    bool Decode(const InputBytes& input, CCGSurface* image);

private:
    ISurfaceFactory* m_factory;
};

}  // namespace decodecg
