#pragma once

#include "foundation/contracts/surface_interface.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/input_bytes.h"

namespace decodecg {

// The JPEG decode entry: a new colour surface (one reference, the caller's)
// or null. With a size hint (both above 0) the surface has the hint's size and
// the top-left of the picture is copied into it; a picture smaller than the
// hint fails. Without one the surface has the picture's own size. The
// picture is always decoded at its own size, so a hint never makes the
// library read or write past it. A null factory takes the global one.
ISurface* DecodeJPEGToSurface(const void* data, int size, int width, int height,
                              ISurfaceFactory* factory = nullptr);

// Format code 3 of Decode: the picture at its own size, origin (0, 0).
class CDecodeJPG {
public:
    explicit CDecodeJPG(ISurfaceFactory* factory) : m_factory(factory) {}
    virtual ~CDecodeJPG() = default;

    bool Decode(const InputBytes& input, CCGSurface* image);

private:
    ISurfaceFactory* m_factory;
};

}  // namespace decodecg
