#pragma once

#include <string>

#include "foundation/contracts/surface_interface.h"

namespace kolm0 {

// Screenshots as JPEG: baseline, YCbCr, quality 90, four luma blocks to one
// block of each chroma. Written whole or not at all.
class CJPEGSaver {
public:
    static constexpr int kQuality = 90;

    CJPEGSaver() = default;
    virtual ~CJPEGSaver() = default;

    // The whole surface (24 or 32 bits); false on any failure.
    bool Save(ISurface* surface, const std::string& path);
};

}  // namespace kolm0
