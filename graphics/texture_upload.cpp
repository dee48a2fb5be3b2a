/*
 * Converts 32-bit surface rows into texture level memory and fills the margin around the image as
 * the mode asks. UploadSurfacePixels is UploadSurfaceBand over all rows of the level. The band
 * first checks format and ranges, then converts its image rows with ConvertRow and extends them to
 * the right, and last fills its rows below the image. Nothing is remembered between calls, so each
 * band works out its own margin rows.
 */
#include "graphics/texture_upload.h"

#include <algorithm>
#include <cstring>

#include "foundation/contracts/surface_interface.h"

namespace graphengine {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Going through memcpy keeps the access valid for any alignment. The masks in this file take alpha
// from the top byte of the value, which is the fourth byte in memory on a little-endian machine.
std::uint32_t Load(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void Store(std::uint8_t* p, std::uint32_t value) {
    std::memcpy(p, &value, 4);
}

// One image row into `out`; nothing when the surface's flags give nothing to
// write (SurfaceHasImagePixels).
void ConvertRow(ISurface& surface, int y, int width, bool colour, bool alpha, std::uint8_t* out) {
    const std::uint8_t* source = surface.GetPixelAddress(0, y);
    const std::uint8_t* alphaPlane = surface.GetAlphaAddress(0, y);
    if (colour && alpha) {
        // Without a separate alpha plane the alpha already sits in each pixel's fourth byte, so
        // the row is copied unchanged.
        if (!alphaPlane) {
            std::memcpy(out, source, static_cast<std::size_t>(width) * 4);
            return;
        }
        for (int x = 0; x < width; ++x)
            Store(out + x * 4, (Load(source + x * 4) & 0x00FFFFFFu) | std::uint32_t{alphaPlane[x]} << 24);
        return;
    }
    if (colour) {
        for (int x = 0; x < width; ++x)
            Store(out + x * 4, Load(source + x * 4) | kOpaque);
        return;
    }
    if (alpha) {
        for (int x = 0; x < width; ++x) {
            // The alpha value is spread over the three colour bytes: 0x80 is stored as 0xFF808080.
            std::uint32_t a = alphaPlane ? alphaPlane[x] : source[x * 4 + 3];
            Store(out + x * 4, kOpaque | a << 16 | a << 8 | a);
        }
    }
}

}  // namespace

int NextPowerOfTwo(int size) {
    int power = 1;
    while (power < size) {
        // Stops before a shift would overflow int. A size of 600 gives 1024 and 1 << 30 gives
        // itself, but one more than that returns 0.
        if (power > (1 << 29))
            return 0;
        power <<= 1;
    }
    return power;
}

bool UploadSurfacePixels(ISurface& surface, std::uint8_t* destination, int pitch, int levelWidth,
                         int levelHeight, TextureUploadMode mode) {
    return UploadSurfaceBand(surface, destination, pitch, levelWidth, levelHeight, 0, levelHeight, mode);
}

bool UploadSurfaceBand(ISurface& surface, std::uint8_t* destination, int pitch, int levelWidth,
                       int levelHeight, int firstRow, int rowCount, TextureUploadMode mode) {
    if (surface.GetBitsPerPixel() != 32)
        return false;
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    if (width <= 0 || height <= 0 || width > levelWidth || height > levelHeight)
        return false;
    // Subtracting instead of adding firstRow and rowCount avoids overflow, and a firstRow past the
    // level makes the right side negative, which is refused too. A rowCount of 0 passes and writes
    // nothing, so a caller can run the checks alone with a null destination.
    if (firstRow < 0 || rowCount < 0 || rowCount > levelHeight - firstRow)
        return false;
    const bool colour = surface.HasColour();
    const bool alpha = surface.HasAlpha();
    const int endRow = firstRow + rowCount;
    const auto rowBytes = static_cast<std::size_t>(levelWidth) * 4;
    // Rows are numbered within the level, but the memory starts at firstRow: with firstRow 96, row
    // 99 lies three pitches in.
    auto row = [&](int y) { return destination + static_cast<std::ptrdiff_t>(y - firstRow) * pitch; };

    // Every row converts alike: either all write image pixels or none does.
    const bool written = SurfaceHasImagePixels(surface);
    const int imageEnd = std::min(endRow, height);
    for (int y = firstRow; y < imageEnd; ++y) {
        std::uint8_t* out = row(y);
        ConvertRow(surface, y, width, colour, alpha, out);
        if (mode == TextureUploadMode::kImageOnly)
            continue;
        // The right margin is cleared even when the surface gives no image pixels; the image
        // columns then keep what the destination held.
        if (mode == TextureUploadMode::kZeroMargin) {
            std::memset(out + width * 4, 0, rowBytes - static_cast<std::size_t>(width) * 4);
        } else if (written) {
            // The edge pixel is read back from the output, so it already carries the conversion
            // for the surface's flags.
            std::uint32_t last = Load(out + (width - 1) * 4);
            for (int x = width; x < levelWidth; ++x)
                Store(out + x * 4, last);
        }
    }
    if (mode == TextureUploadMode::kImageOnly)
        return true;
    const int marginStart = std::max(firstRow, height);
    if (marginStart >= endRow)
        return true;
    if (mode == TextureUploadMode::kZeroMargin) {
        for (int y = marginStart; y < endRow; ++y)
            std::memset(row(y), 0, rowBytes);
        return true;
    }
    if (!written)
        return true;
    // The rows below the image repeat its last row, made once in the band's
    // first such row when the band does not hold it already.
    const std::uint8_t* last = nullptr;
    // The band reaches below the image here, so if it starts above the image's end it must contain
    // the last image row. With height 100, a band of rows 96 to 111 copies its own row 99 into
    // rows 100 to 111. A band of rows 112 to 127 converts image row 99 into row 112 and copies
    // that onwards.
    if (firstRow < height) {
        last = row(height - 1);
    } else {
        std::uint8_t* out = row(marginStart);
        ConvertRow(surface, height - 1, width, colour, alpha, out);
        const std::uint32_t edge = Load(out + (width - 1) * 4);
        for (int x = width; x < levelWidth; ++x)
            Store(out + x * 4, edge);
        last = out;
    }
    // The source row is skipped because memcpy must not be given overlapping memory.
    for (int y = marginStart; y < endRow; ++y)
        if (row(y) != last)
            std::memcpy(row(y), last, rowBytes);
    return true;
}

bool SurfaceHasImagePixels(ISurface& surface) {
    return surface.HasColour() || surface.HasAlpha();
}

void ColourMipLevel(std::uint8_t* destination, int pitch, int levelWidth, int levelHeight, int level) {
    // Bytes blue, green, red of each level's colour.
    static const std::uint32_t kLevelColours[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFF00u};
    // Levels from 3 on share the last entry. On level 1 a pixel 0x80123456 becomes 0x8000FF00.
    std::uint32_t colour = kLevelColours[level < 3 ? level : 3];
    for (int y = 0; y < levelHeight; ++y) {
        std::uint8_t* out = destination + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < levelWidth; ++x)
            Store(out + x * 4, (Load(out + x * 4) & kOpaque) | colour);
    }
}

}  // namespace graphengine
