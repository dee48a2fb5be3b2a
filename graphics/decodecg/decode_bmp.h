#pragma once

#include "foundation/contracts/surface_interface.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/input_bytes.h"

namespace decodecg {

// Reads a bottom-up Windows bitmap of 8 (indices become alpha; the palette is
// not applied), 24 or 32 bits a pixel. False on a short input, another depth,
// a top-down image, rows that reach past the input or a refused surface.
class CDecodeBMP {
public:
    explicit CDecodeBMP(ISurfaceFactory* factory) : m_factory(factory) {}
    virtual ~CDecodeBMP() = default;

    bool Decode(const InputBytes& input, CCGSurface* image);

private:
    ISurfaceFactory* m_factory;
};

}  // namespace decodecg
