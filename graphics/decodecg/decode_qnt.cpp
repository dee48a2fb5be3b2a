#include "graphics/decodecg/decode_qnt.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace decodecg {

namespace {

// Inflates one whole zlib stream of at most `total` bytes into `buffer` (room
// for `total`); the bytes it does not produce are zero. A stream that ends
// early thus gives zero for the rest, as the surface's untouched pixels would
// be; one that is cut off, damaged or longer than `total` fails. Bytes after
// the stream's end, inside its declared size, are ignored.
bool InflateInto(libdeflate_decompressor* decompressor, const std::uint8_t* data, std::int64_t size,
                 std::int64_t total, std::uint8_t* buffer) {
    // `total` fits: the caller's buffer holds it.
    if (static_cast<std::uint64_t>(size) > SIZE_MAX)
        return false;
    // libdeflate stops at the end of the zlib stream and checks its checksum;
    // with the produced count asked for, a shorter stream is no error.
    std::size_t produced = 0;
    if (libdeflate_zlib_decompress(decompressor, data, static_cast<std::size_t>(size), buffer,
                                   static_cast<std::size_t>(total), &produced) != LIBDEFLATE_SUCCESS)
        return false;
    std::memset(buffer + produced, 0, static_cast<std::size_t>(total) - produced);
    return true;
}

// Four channels at once, one a byte (SWAR): the halved sum and the difference
// modulo 256 of each byte pair, with no carry between bytes.
inline std::uint32_t Average(std::uint32_t a, std::uint32_t b) {
    return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1);
}

inline std::uint32_t Subtract(std::uint32_t a, std::uint32_t b) {
    return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

inline std::uint32_t Load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// The surface being decoded and the inflated streams it is decoded from.
// The colour stream is three planes (blue, green, red) of W2 × H2 bytes, each
// walking the 2 × 2 blocks row pair by row pair, a block's bytes top-left,
// bottom-left, top-right, bottom-right; the alpha stream is W2 × H2 bytes row
// by row. A missing stream's bytes are zero (null here). Bytes of an odd
// size's padding column and row have no pixel and are never read.
struct Picture {
    std::uint8_t* base;
    std::int64_t pitch;
    int width;
    int height;
    std::uint32_t fixedAlpha;  // 0xFF000000 for colour without an alpha stream
    const std::uint8_t* colour;
    const std::uint8_t* alpha;
    std::int64_t paddedWidth;  // W2
    std::int64_t plane;        // W2 × H2
};

// The stored bytes of pixel (x, y) as one pixel (blue, green, red, alpha).
inline std::uint32_t StoredPixel(const Picture& p, int x, int y) {
    std::uint32_t stored = 0;
    if (p.colour) {
        const std::int64_t at = ((y >> 1) * (p.paddedWidth >> 1) + (x >> 1)) * 4 + (x & 1) * 2 + (y & 1);
        stored = std::uint32_t{p.colour[at]} | std::uint32_t{p.colour[p.plane + at]} << 8 |
                 std::uint32_t{p.colour[2 * p.plane + at]} << 16;
    }
    if (p.alpha)
        stored |= std::uint32_t{p.alpha[y * p.paddedWidth + x]} << 24;
    return stored;
}

// Pixel (x, y) from its stored bytes: stored = predictor − value, the
// predictor being nothing at (0, 0), the left value on the top row, the upper
// value in the left column and the halved sum of both elsewhere.
inline void EdgePixel(const Picture& p, int x, int y) {
    std::uint8_t* d = p.base + y * p.pitch + std::int64_t{x} * 4;
    const std::uint32_t stored = StoredPixel(p, x, y);
    std::uint32_t v;
    if (y == 0)
        v = x == 0 ? stored : Subtract(Load(d - 4), stored);
    else if (x == 0)
        v = Subtract(Load(d - p.pitch), stored);
    else
        v = Subtract(Average(Load(d - 4), Load(d - p.pitch)), stored);
    Store(d, v | p.fixedAlpha);
}

// Every pixel, walking the 2 × 2 blocks in stream order so that each
// predictor is already a value: one pass, each pixel written once, its
// stored bytes read straight from the streams.
void Unpredict(const Picture& p) {
    const std::int64_t blocksPerRow = p.paddedWidth >> 1;
    for (int y = 0; y < p.height; y += 2) {
        const bool inner = y > 0 && y + 1 < p.height;
        std::uint8_t* top = p.base + y * p.pitch;
        const std::uint8_t* blue = p.colour ? p.colour + (y >> 1) * blocksPerRow * 4 : nullptr;
        const std::uint8_t* alphaTop = p.alpha ? p.alpha + y * p.paddedWidth : nullptr;
        for (int x = 0; x < p.width; x += 2) {
            if (!inner || x == 0 || x + 1 >= p.width) {
                EdgePixel(p, x, y);
                if (y + 1 < p.height)
                    EdgePixel(p, x, y + 1);
                if (x + 1 < p.width) {
                    EdgePixel(p, x + 1, y);
                    if (y + 1 < p.height)
                        EdgePixel(p, x + 1, y + 1);
                }
                continue;
            }
            // The block's four stored pixels: each plane's four bytes are
            // top-left, bottom-left, top-right, bottom-right.
            std::uint32_t tl = 0, bl = 0, tr = 0, br = 0;
            if (blue) {
                const std::uint8_t* b = blue + std::int64_t{x} * 2;
                const std::uint32_t b4 = Load(b), g4 = Load(b + p.plane), r4 = Load(b + 2 * p.plane);
                tl = (b4 & 0xFFu) | (g4 & 0xFFu) << 8 | (r4 & 0xFFu) << 16;
                bl = (b4 >> 8 & 0xFFu) | (g4 & 0xFF00u) | (r4 & 0xFF00u) << 8;
                tr = (b4 >> 16 & 0xFFu) | (g4 >> 8 & 0xFF00u) | (r4 & 0xFF0000u);
                br = (b4 >> 24) | (g4 >> 16 & 0xFF00u) | (r4 >> 8 & 0xFF0000u);
            }
            if (alphaTop) {
                const std::uint8_t* a = alphaTop + x;
                tl |= std::uint32_t{a[0]} << 24;
                tr |= std::uint32_t{a[1]} << 24;
                bl |= std::uint32_t{a[p.paddedWidth]} << 24;
                br |= std::uint32_t{a[p.paddedWidth + 1]} << 24;
            }
            std::uint8_t* d = top + std::int64_t{x} * 4;
            const std::uint32_t vtl = Subtract(Average(Load(d - 4), Load(d - p.pitch)), tl) | p.fixedAlpha;
            const std::uint32_t vtr = Subtract(Average(vtl, Load(d + 4 - p.pitch)), tr) | p.fixedAlpha;
            const std::uint32_t vbl = Subtract(Average(Load(d + p.pitch - 4), vtl), bl) | p.fixedAlpha;
            const std::uint32_t vbr = Subtract(Average(vbl, vtr), br) | p.fixedAlpha;
            Store(d, vtl);
            Store(d + 4, vtr);
            Store(d + p.pitch, vbl);
            Store(d + p.pitch + 4, vbr);
        }
    }
}

}  // namespace

bool CDecodeQNT::Decode(const InputBytes& input, CCGSurface* image) {
    if (!input.Holds(0, 8))
        return false;
    const std::int32_t version = input.I32(4);
    std::int64_t fields = 0;
    if (version == 0) {
        m_headerSize = 48;
        fields = 8;
    } else if (version == 1 || version == 2) {
        if (!input.Holds(8, 4))
            return false;
        m_headerSize = input.I32(8);
        fields = 12;
    } else {
        return false;
    }
    // origin x, origin y, width, height, bits, reserved, two stream sizes
    if (!input.Holds(fields, 32))
        return false;
    m_originX = input.I32(fields);
    m_originY = input.I32(fields + 4);
    m_width = input.I32(fields + 8);
    m_height = input.I32(fields + 12);
    m_bitsPerPixel = input.I32(fields + 16);
    m_pixelSize = input.I32(fields + 24);
    m_alphaSize = input.I32(fields + 28);
    const bool hasPixels = m_pixelSize > 0;
    const bool hasAlpha = m_alphaSize > 0;
    // Both streams must lie inside the input.
    const std::int64_t pixelStart = m_headerSize;
    const std::int64_t alphaStart = pixelStart + (hasPixels ? m_pixelSize : 0);
    if (hasPixels && !input.Holds(pixelStart, m_pixelSize))
        return false;
    if (hasAlpha && !input.Holds(alphaStart, m_alphaSize))
        return false;

    if (!m_factory)
        return false;
    ISurface* surface = nullptr;
    if (!hasPixels && hasAlpha) {
        surface = m_factory->CreateAlpha(m_width, m_height);
    } else {
        if (m_bitsPerPixel != 24)
            return false;
        surface = hasAlpha ? m_factory->CreateColourAlpha(m_width, m_height, 32)
                           : m_factory->CreateColour(m_width, m_height, 32);
    }
    if (!surface)
        return false;
    image->SetSurface(surface);

    // Both planes are W2 × H2: each stream is inflated whole, and every pixel
    // is then made from its stored bytes in one pass over the surface.
    const std::int64_t paddedWidth = std::int64_t{m_width} + (m_width & 1);
    const std::int64_t area = paddedWidth * (std::int64_t{m_height} + (m_height & 1));
    if (hasPixels || hasAlpha) {
        const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!decompressor)
            return false;
        // Room for both streams at once, the colour planes first.
        const std::int64_t colourBytes = hasPixels ? area * 3 : 0;
        const std::int64_t room = colourBytes + (hasAlpha ? area : 0);
        if (static_cast<std::uint64_t>(room) > SIZE_MAX)
            return false;
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(room));
        if (hasPixels && !InflateInto(decompressor.get(), input.data + pixelStart, m_pixelSize, area * 3,
                                      buffer.get()))
            return false;
        if (hasAlpha && !InflateInto(decompressor.get(), input.data + alphaStart, m_alphaSize, area,
                                     buffer.get() + colourBytes))
            return false;
        const Picture picture{surface->GetPixelAddress(0, 0),
                              surface->GetPitch(),
                              m_width,
                              m_height,
                              hasPixels && !hasAlpha ? 0xFF000000u : 0u,
                              hasPixels ? buffer.get() : nullptr,
                              hasAlpha ? buffer.get() + colourBytes : nullptr,
                              paddedWidth,
                              area};
        Unpredict(picture);
    }
    image->SetOrigin(m_originX, m_originY);
    return true;
}

}  // namespace decodecg
