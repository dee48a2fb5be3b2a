#pragma once

#include <cstdint>

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"

// A 32-bit pixel buffer: four bytes a pixel in the order blue, green, red,
// alpha (read as a little-endian uint32: 0xAARRGGBB), rows top to bottom. The
// flags say which bytes carry image data: a colour-only surface's byte 3 is not
// alpha, an alpha-only surface keeps its coverage in byte 3 only. When
// GetAlphaAddress answers null, alpha is byte 3 of each pixel.
//
// Every pixel buffer that crosses a component boundary is one of these:
// decoded images, sprite surfaces, text bitmaps, screenshots, texture sources
// and read-back targets. Reference counts may be taken from any thread; the
// pixels are written by one party at a time by convention.
class ISurface : public IInterface {
public:
    // Address of pixel (x, y) of the colour plane; no bounds check.
    virtual std::uint8_t* GetPixelAddress(int x, int y) = 0;
    // Address of pixel (x, y) of a separate alpha plane, or null when alpha is
    // interleaved as byte 3 of each pixel.
    virtual std::uint8_t* GetAlphaAddress(int x, int y) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetBitsPerPixel() = 0;
    virtual int GetPitch() = 0;
    // Row pitch of the separate alpha plane, 0 when there is none.
    virtual int GetAlphaPitch() = 0;
    virtual bool HasColour() = 0;
    virtual bool HasAlpha() = 0;

protected:
    ~ISurface() override = default;
};

// Makes plain interleaved surfaces. Each create answers a new surface holding
// one reference for the caller, or null for a size or depth it refuses.
class ISurfaceFactory : public IInterface {
public:
    virtual ISurface* CreateColourAlpha(int width, int height, int bitsPerPixel) = 0;
    virtual ISurface* CreateColour(int width, int height, int bitsPerPixel) = 0;
    virtual ISurface* CreateAlpha(int width, int height) = 0;

protected:
    ~ISurfaceFactory() override = default;
};

namespace surfacefactory {
inline constexpr GUID kIID_ISurfaceFactory = common::MakeGUID("{379EAAEC-3599-4511-8B31-43F3EC8F516D}");
}  // namespace surfacefactory
