/*
 * Builds the complete picture in memory before the disk is touched. MakeBMP checks the surface and
 * the size, fills in the header and copies the rows; WriteBMP saves the buffer only when that
 * succeeded. Put16 and Put32 store header fields low byte first, whatever the host's byte order.
 */
#include "main_system/write_bmp.h"

#include <cstring>

#include "foundation/files/file_functions.h"

namespace kolm0 {

namespace {

constexpr std::uint32_t kHeaderBytes = 54;

void Put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

}  // namespace

bool MakeBMP(ISurface* surface, int width, int height, std::vector<std::uint8_t>& bytes) {
    // Cleared before the checks, so a refused surface leaves an empty buffer and not an older
    // picture.
    bytes.clear();
    if (surface == nullptr || width <= 0 || height <= 0 || surface->GetWidth() < width ||
        surface->GetHeight() < height)
        return false;
    const int depth = surface->GetBitsPerPixel();
    if (depth != 24 && depth != 32)
        return false;
    // A width of 5 gives 15 + 3 = 18, cut to 16: one padding byte. A width of 4 stays at 12. The
    // 64-bit arithmetic keeps large sizes from wrapping before the limit check.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(height);
    // The header's sizes are 32-bit fields.
    if (imageBytes + kHeaderBytes > 0xFFFFFFFFu)
        return false;
    // The zero fill supplies the row padding and the header fields not set below.
    bytes.assign(static_cast<std::size_t>(imageBytes + kHeaderBytes), 0);
    std::uint8_t* header = bytes.data();
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<std::uint32_t>(imageBytes + kHeaderBytes));
    Put32(header + 10, kHeaderBytes);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<std::uint32_t>(width));
    Put32(header + 22, static_cast<std::uint32_t>(height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, static_cast<std::uint32_t>(imageBytes));
    // Bottom-up: the file's first row is the surface's last.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = bytes.data() + kHeaderBytes + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        const std::uint8_t* in = surface->GetPixelAddress(0, y);
        if (depth == 24) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
            continue;
        }
        // The fourth byte of each pixel is dropped; the other three keep their order, which BMP
        // reads as blue, green, red.
        for (int x = 0; x < width; ++x) {
            out[x * 3 + 0] = in[x * 4 + 0];
            out[x * 3 + 1] = in[x * 4 + 1];
            out[x * 3 + 2] = in[x * 4 + 2];
        }
    }
    return true;
}

bool WriteBMP(ISurface* surface, const std::string& path, int width, int height) {
    std::vector<std::uint8_t> bytes;
    return MakeBMP(surface, width, height, bytes) && filesystem::SaveFile(bytes, path);
}

}  // namespace kolm0
