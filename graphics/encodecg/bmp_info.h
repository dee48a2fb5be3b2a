#pragma once

#include <cstdint>

#include "foundation/contracts/surface_interface.h"

namespace encodecg {

// The encoder's view of its source surface, taken at the start of each call.
struct CBMPInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int bytesPerPixel = 0;
    int pitch = 0;
    int alphaPitch = 0;
    bool hasColour = false;
    bool hasAlpha = false;
    std::uint8_t* pixels = nullptr;  // pixel (0, 0); when colour or a 32-bit alpha is read
    std::uint8_t* alpha = nullptr;   // alpha plane (0, 0); null when alpha is interleaved

    void Fill(ISurface* surface) {
        width = surface->GetWidth();
        height = surface->GetHeight();
        bitsPerPixel = surface->GetBitsPerPixel();
        bytesPerPixel = bitsPerPixel / 8;
        pitch = surface->GetPitch();
        alphaPitch = surface->GetAlphaPitch();
        hasColour = surface->HasColour();
        hasAlpha = surface->HasAlpha();
        pixels = hasColour || (hasAlpha && bitsPerPixel == 32) ? surface->GetPixelAddress(0, 0) : nullptr;
        alpha = hasAlpha ? surface->GetAlphaAddress(0, 0) : nullptr;
    }
};

}  // namespace encodecg
