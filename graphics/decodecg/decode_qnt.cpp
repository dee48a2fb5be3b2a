#include "graphics/decodecg/decode_qnt.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace decodecg {

namespace {

// Inflates one whole zlib stream of at most `total` bytes into `buffer` (room
// for `total`), then hands the bytes produced to `take(bytes, count)`. The
// buffer holds one stream and is reused for the next. A stream that ends early
// hands over less (the rest of the surface stays as it is); one that is cut
// off, damaged or longer than `total` fails. Bytes after the stream's end,
// inside its declared size, are ignored.
template <class Take>
bool InflateInto(libdeflate_decompressor* decompressor, const std::uint8_t* data, std::int64_t size,
                 std::int64_t total, std::uint8_t* buffer, Take&& take) {
    // `total` fits: the caller's buffer holds it.
    if (static_cast<std::uint64_t>(size) > SIZE_MAX)
        return false;
    // libdeflate stops at the end of the zlib stream and checks its checksum;
    // with the produced count asked for, a shorter stream is no error.
    std::size_t produced = 0;
    if (libdeflate_zlib_decompress(decompressor, data, static_cast<std::size_t>(size), buffer,
                                   static_cast<std::size_t>(total), &produced) != LIBDEFLATE_SUCCESS)
        return false;
    take(buffer, produced);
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

// The surface being decoded. Its pixels first receive the stored bytes of
// the streams (blue, green, red, alpha; absent ones zero), which Unpredict
// then turns into values in place.
struct Picture {
    std::uint8_t* base;
    std::int64_t pitch;
    int width;
    int height;
    std::uint32_t fixedAlpha;  // 0xFF000000 for colour without an alpha stream
};

// Places the colour stream's bytes: three planes (blue, green, red) of
// W2 × H2 bytes, each walking the 2 × 2 blocks row pair by row pair, a block's
// bytes top-left, bottom-left, top-right, bottom-right. Bytes of an odd
// size's padding column and row have no pixel and are dropped.
class ColourScatter {
public:
    ColourScatter(const Picture& picture, std::int64_t paddedWidth)
        : m_p(picture),
          m_blocksPerRow(paddedWidth / 2),
          m_blockRows((std::int64_t{picture.height} + 1) / 2) {}

    void operator()(const std::uint8_t* bytes, std::size_t count) {
        std::size_t i = 0;
        while (i < count && m_channel < 3) {
            const int x = static_cast<int>(m_blockX * 2);
            const int y = static_cast<int>(m_blockRow * 2);
            std::uint8_t* d = m_p.base + y * m_p.pitch + std::int64_t{x} * 4 + m_channel;
            if (m_corner == 0 && count - i >= 4 && x + 1 < m_p.width && y + 1 < m_p.height) {
                d[0] = bytes[i];
                d[m_p.pitch] = bytes[i + 1];
                d[4] = bytes[i + 2];
                d[m_p.pitch + 4] = bytes[i + 3];
                i += 4;
                NextBlock();
                continue;
            }
            const int cx = x + (m_corner >> 1), cy = y + (m_corner & 1);
            if (cx < m_p.width && cy < m_p.height)
                d[(m_corner & 1) * m_p.pitch + (m_corner >> 1) * 4] = bytes[i];
            ++i;
            if (++m_corner == 4) {
                m_corner = 0;
                NextBlock();
            }
        }
    }

private:
    void NextBlock() {
        if (++m_blockX < m_blocksPerRow)
            return;
        m_blockX = 0;
        if (++m_blockRow < m_blockRows)
            return;
        m_blockRow = 0;
        ++m_channel;
    }

    Picture m_p;
    std::int64_t m_blocksPerRow;
    std::int64_t m_blockRows;
    std::int64_t m_blockX = 0;
    std::int64_t m_blockRow = 0;
    int m_corner = 0;
    int m_channel = 0;
};

// Places the alpha stream's bytes: W2 × H2 bytes row by row, into byte 3.
class AlphaScatter {
public:
    AlphaScatter(const Picture& picture, std::int64_t paddedWidth)
        : m_p(picture), m_paddedWidth(paddedWidth) {}

    void operator()(const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count;) {
            const std::int64_t run = std::min<std::int64_t>(m_paddedWidth - m_x, count - i);
            if (m_y < m_p.height) {
                std::uint8_t* d = m_p.base + m_y * m_p.pitch + 3;
                const std::int64_t end = std::min<std::int64_t>(m_x + run, m_p.width);
                for (std::int64_t x = m_x; x < end; ++x)
                    d[x * 4] = bytes[i + (x - m_x)];
            }
            i += static_cast<std::size_t>(run);
            m_x += run;
            if (m_x == m_paddedWidth) {
                m_x = 0;
                ++m_y;
            }
        }
    }

private:
    Picture m_p;
    std::int64_t m_paddedWidth;
    std::int64_t m_x = 0;
    std::int64_t m_y = 0;
};

// Pixel (x, y) from its stored bytes: stored = predictor − value, the
// predictor being nothing at (0, 0), the left value on the top row, the upper
// value in the left column and the halved sum of both elsewhere.
inline void EdgePixel(const Picture& p, int x, int y) {
    std::uint8_t* d = p.base + y * p.pitch + std::int64_t{x} * 4;
    const std::uint32_t stored = Load(d);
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
// predictor is already a value: one pass, each pixel read and written once.
void Unpredict(const Picture& p) {
    for (int y = 0; y < p.height; y += 2) {
        const bool inner = y > 0 && y + 1 < p.height;
        std::uint8_t* top = p.base + y * p.pitch;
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
            std::uint8_t* d = top + std::int64_t{x} * 4;
            const std::uint32_t tl = Load(d), tr = Load(d + 4);
            const std::uint32_t bl = Load(d + p.pitch), br = Load(d + p.pitch + 4);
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

    // Both planes are W2 × H2: each stream is inflated whole, its bytes placed
    // into the surface's pixels (which start zero) and turned into values there.
    const std::int64_t paddedWidth = std::int64_t{m_width} + (m_width & 1);
    const std::int64_t area = paddedWidth * (std::int64_t{m_height} + (m_height & 1));
    const Picture picture{surface->GetPixelAddress(0, 0), surface->GetPitch(), m_width, m_height,
                          hasPixels && !hasAlpha ? 0xFF000000u : 0u};
    if (hasPixels || hasAlpha) {
        const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!decompressor)
            return false;
        // One stream at a time, so room for the larger one; left unfilled,
        // as only what a stream produces is read back.
        const std::int64_t room = hasPixels ? area * 3 : area;
        if (static_cast<std::uint64_t>(room) > SIZE_MAX)
            return false;
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(room));
        if (hasPixels && !InflateInto(decompressor.get(), input.data + pixelStart, m_pixelSize, area * 3,
                                      buffer.get(), ColourScatter(picture, paddedWidth)))
            return false;
        if (hasAlpha && !InflateInto(decompressor.get(), input.data + alphaStart, m_alphaSize, area,
                                     buffer.get(), AlphaScatter(picture, paddedWidth)))
            return false;
        Unpredict(picture);
    }
    image->SetOrigin(m_originX, m_originY);
    return true;
}

}  // namespace decodecg
