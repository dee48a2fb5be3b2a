#pragma once

#include <cstdint>

class ISurface;

// Writing a surface into a locked level of an A8R8G8B8 texture (bytes blue,
// green, red, alpha), as textures upload their source surface.
namespace graphengine {

enum class TextureUploadMode {
    // The whole level: each row's last image pixel repeats to the right edge,
    // the last image row repeats to the bottom (creation).
    kReplicateEdges,
    // The whole level: everything right of and below the image is zero (the
    // first refresh after a creation).
    kZeroMargin,
    // The image rectangle only; `destination` addresses its first pixel.
    kImageOnly,
};

// The smallest power of two ≥ size (1 for sizes of 1 or less); 0 when that
// passes what an int holds.
int NextPowerOfTwo(int size);

// Converts the surface's pixels into the level by its flags: colour and alpha
// unchanged; colour only with alpha 255; alpha only as grey of that alpha with
// alpha 255; neither writes no image pixel. The level (`levelWidth` ×
// `levelHeight`, `pitch` bytes a row) must hold the image. False when the
// surface is not 32 bits a pixel or does not fit the level (nothing written).
bool UploadSurfacePixels(ISurface& surface, std::uint8_t* destination, int pitch, int levelWidth,
                         int levelHeight, TextureUploadMode mode);

// The same for the level's rows [firstRow, firstRow + rowCount) only:
// `destination` addresses the band's first row (its first image pixel for
// kImageOnly), and the rows written are exactly those UploadSurfacePixels
// writes there. Lets a level be uploaded in strips through a small buffer.
// False as UploadSurfacePixels, or for a band outside the level.
bool UploadSurfaceBand(ISurface& surface, std::uint8_t* destination, int pitch, int levelWidth,
                       int levelHeight, int firstRow, int rowCount, TextureUploadMode mode);

// Whether the surface's flags give image pixels to write (colour, alpha or both).
bool SurfaceHasImagePixels(ISurface& surface);

// Mip-level colouring: the level's blue, green and red bytes become the
// level's colour (0 red, 1 green, 2 blue, deeper yellow); alpha is kept.
void ColourMipLevel(std::uint8_t* destination, int pitch, int levelWidth, int levelHeight, int level);

}  // namespace graphengine
