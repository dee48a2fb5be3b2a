/*
 * Turns plain or run-length packed true-colour data into a surface of four bytes a pixel. Decode
 * checks the header, creates the surface and fills it from the last row up, with one read position
 * running through the data. Plain data is checked as a whole before the surface exists, packed
 * data packet by packet, so a cut-off packed image fails when the image already has its surface.
 */
#include "graphics/decodecg/decode_tga.h"

#include <algorithm>

namespace decodecg {

namespace {

inline void PutPixel(std::uint8_t* d, const std::uint8_t* s, int bytesPerPixel) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    // A 24-bit source has no fourth byte, so its pixel becomes opaque.
    d[3] = bytesPerPixel == 4 ? s[3] : 255;
}

}  // namespace

bool CDecodeTGA::Decode(const InputBytes& input, CCGSurface* image) {
    if (!input.Holds(0, 17))
        return false;
    const int type = input.U8(2);
    const int width = input.U16(12);
    const int height = input.U16(14);
    const int bits = input.U8(16);
    if ((type != 2 && type != 10) || width <= 0 || height <= 0 || (bits != 24 && bits != 32))
        return false;
    const int bytesPerPixel = bits / 8;
    if (type == 2 && !input.Holds(18, std::int64_t{width} * height * bytesPerPixel))
        return false;
    if (!m_factory)
        return false;
    ISurface* surface = bits == 32 ? m_factory->CreateColourAlpha(width, height, 32)
                                   : m_factory->CreateColour(width, height, 32);
    if (!surface)
        return false;
    image->SetSurface(surface);

    std::int64_t pos = 18;
    for (int row = height - 1; row >= 0; --row) {
        std::uint8_t* d = surface->GetPixelAddress(0, row);
        if (type == 2) {
            const std::uint8_t* s = input.data + pos;
            for (int x = 0; x < width; ++x, d += 4, s += bytesPerPixel)
                PutPixel(d, s, bytesPerPixel);
            pos += std::int64_t{width} * bytesPerPixel;
            continue;
        }
        // Packets lie within a row; what runs past its end is dropped.
        int x = 0;
        while (x < width) {
            if (!input.Holds(pos, 1))
                return false;
            const int header = input.U8(pos++);
            // The low seven bits hold the count less one: 0x83 repeats the next pixel 4 times,
            // 0x03 is followed by 4 separate pixels.
            const int n = (header & 0x7F) + 1;
            const int shown = std::min(n, width - x);
            if (header & 0x80) {
                if (!input.Holds(pos, bytesPerPixel))
                    return false;
                for (int i = 0; i < shown; ++i)
                    PutPixel(d + (x + i) * 4, input.data + pos, bytesPerPixel);
                pos += bytesPerPixel;
            } else {
                if (!input.Holds(pos, std::int64_t{n} * bytesPerPixel))
                    return false;
                for (int i = 0; i < shown; ++i)
                    PutPixel(d + (x + i) * 4, input.data + pos + std::int64_t{i} * bytesPerPixel,
                             bytesPerPixel);
                // Skips all n pixels, even those cut at the row's end, so that the next header is
                // found: with 3 columns left and n = 5, three are drawn and five passed.
                pos += std::int64_t{n} * bytesPerPixel;
            }
            x += shown;
        }
    }
    return true;
}

}  // namespace decodecg
