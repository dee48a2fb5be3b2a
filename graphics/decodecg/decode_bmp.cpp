/*
 * Checks the header fields, the palette length and the room for all rows before asking the factory
 * for a surface, then flips the rows into 4-byte pixels. The surface belongs to the image as soon
 * as it is made, so no later step has to release it.
 */
#include "graphics/decodecg/decode_bmp.h"

namespace decodecg {

bool CDecodeBMP::Decode(const InputBytes& input, CCGSurface* image) {
    if (!input.Holds(0, 54))
        return false;
    const std::int32_t width = input.I32(18);
    const std::int32_t height = input.I32(22);
    const int bits = input.U16(28);
    if (bits != 8 && bits != 24 && bits != 32)
        return false;
    if (width <= 0 || height <= 0)
        return false;  // only bottom-up images decode
    std::int64_t rowsAt = 54;
    if (bits == 8) {
        // A used-colour count of 0 stands for all 256 entries of 4 bytes: the rows then start at
        // 54 + 1024 = 1078.
        const std::int64_t used = input.U32(46);
        rowsAt += (used == 0 ? 256 : used) * 4;
    }
    const std::int64_t bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
    const std::int64_t rowBytes = (bytesPerPixel * width + 3) & ~std::int64_t{3};
    // rowBytes × height may pass 63 bits: compare by division.
    if (!input.Holds(rowsAt, 0) || (input.size - rowsAt) / rowBytes < height)
        return false;
    if (!m_factory)
        return false;
    ISurface* surface = bits == 8    ? m_factory->CreateAlpha(width, height)
                        : bits == 24 ? m_factory->CreateColour(width, height, 32)
                                     : m_factory->CreateColourAlpha(width, height, 32);
    if (!surface)
        return false;
    image->SetSurface(surface);
    for (std::int32_t row = 0; row < height; ++row) {
        // The file stores the bottom row first, so surface row 0 reads file row height - 1.
        const std::uint8_t* s = input.data + rowsAt + (std::int64_t{height} - 1 - row) * rowBytes;
        std::uint8_t* d = surface->GetPixelAddress(0, row);
        if (bits == 8) {
            for (std::int32_t x = 0; x < width; ++x, d += 4) {
                d[0] = d[1] = d[2] = 255;
                d[3] = s[x];
            }
        } else {
            // The fourth byte of a 32-bit pixel is not alpha: alpha is 255.
            for (std::int32_t x = 0; x < width; ++x, d += 4, s += bytesPerPixel) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
        }
    }
    return true;
}

}  // namespace decodecg
