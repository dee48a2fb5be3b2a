#include "graphics/decodecg/decode_qnt.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/system/page_buffer.h"

namespace decodecg {

namespace {

// Inflates one whole stream into out in one finishing call. A stream that
// ends early leaves the rest zero; one that is cut off, damaged or longer
// than out fails.
bool Inflate(const std::uint8_t* data, std::int64_t size, std::uint8_t* out, std::size_t outSize) {
    if (size > UINT_MAX || outSize > UINT_MAX)
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outSize);
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    const bool ended = inflateEnd(&stream) == Z_OK;
    if ((result != Z_STREAM_END && result != Z_OK) || !ended)
        return false;
    std::memset(out + produced, 0, outSize - produced);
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

// The planes of one picture once inflated, and where its values go.
struct Planes {
    const std::uint8_t* colour;  // blue, green, red blocks of W2 × H2 bytes; null: no colour
    const std::uint8_t* alpha;   // W2 × H2 bytes row by row; null: no alpha stream
    std::int64_t area;           // W2 × H2
    std::int64_t paddedWidth;    // W2
    std::uint8_t* base;
    std::int64_t pitch;
    int width;
    int height;
    std::uint32_t fixedAlpha;  // 0xFF000000 for colour without an alpha stream
};

// The four stored bytes of pixel (x, y): each plane's byte, in the block
// order for colour and row order for alpha; absent planes read as zero.
inline std::uint32_t StoredAt(const Planes& p, int x, int y) {
    std::uint32_t v = 0;
    if (p.colour) {
        const std::int64_t at = (y >> 1) * p.paddedWidth * 2 + (x >> 1) * 4 + (x & 1) * 2 + (y & 1);
        v = p.colour[at] | (p.colour[p.area + at] << 8) | (p.colour[2 * p.area + at] << 16);
    }
    if (p.alpha)
        v |= static_cast<std::uint32_t>(p.alpha[y * p.paddedWidth + x]) << 24;
    return v;
}

// Pixel (x, y) from its stored bytes: stored = predictor − value, the
// predictor being nothing at (0, 0), the left value on the top row, the upper
// value in the left column and the halved sum of both elsewhere.
inline void EdgePixel(const Planes& p, int x, int y) {
    std::uint8_t* d = p.base + y * p.pitch + std::int64_t{x} * 4;
    const std::uint32_t stored = StoredAt(p, x, y);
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
// predictor is already written: one pass writing whole pixels. Values of an
// odd size's padding column and row are never needed and never written.
void Unpredict(const Planes& p) {
    const std::int64_t blocksPerRow = p.paddedWidth / 2;
    for (int y = 0; y < p.height; y += 2) {
        const bool inner = y > 0 && y + 1 < p.height;
        std::uint8_t* top = p.base + y * p.pitch;
        const std::int64_t blockRow = (y >> 1) * p.paddedWidth * 2;
        for (std::int64_t bx = 0; bx < blocksPerRow; ++bx) {
            const int x = static_cast<int>(bx * 2);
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
            // Stored bytes of the block: top-left, bottom-left, top-right,
            // bottom-right, one byte a channel.
            std::uint32_t tl = 0, bl = 0, tr = 0, br = 0;
            if (p.colour) {
                const std::int64_t at = blockRow + bx * 4;
                const std::uint32_t b = Load(p.colour + at);
                const std::uint32_t g = Load(p.colour + p.area + at);
                const std::uint32_t r = Load(p.colour + 2 * p.area + at);
                tl = (b & 0xFF) | ((g & 0xFF) << 8) | ((r & 0xFF) << 16);
                bl = ((b >> 8) & 0xFF) | (g & 0xFF00) | ((r & 0xFF00) << 8);
                tr = ((b >> 16) & 0xFF) | ((g >> 8) & 0xFF00) | (r & 0xFF0000);
                br = (b >> 24) | ((g >> 16) & 0xFF00) | ((r >> 8) & 0xFF0000);
            }
            if (p.alpha) {
                const std::uint8_t* a = p.alpha + y * p.paddedWidth + x;
                tl |= static_cast<std::uint32_t>(a[0]) << 24;
                tr |= static_cast<std::uint32_t>(a[1]) << 24;
                bl |= static_cast<std::uint32_t>(a[p.paddedWidth]) << 24;
                br |= static_cast<std::uint32_t>(a[p.paddedWidth + 1]) << 24;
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

    // Both planes at the padded size W2 × H2, inflated whole.
    const std::int64_t paddedWidth = std::int64_t{m_width} + (m_width & 1);
    const std::int64_t area = paddedWidth * (std::int64_t{m_height} + (m_height & 1));
    platform::system::CPageBuffer colour;
    platform::system::CPageBuffer alpha;
    if (hasPixels) {
        const auto bytes = static_cast<std::size_t>(area) * 3;
        if (!colour.Allocate(bytes) || !Inflate(input.data + pixelStart, m_pixelSize, colour.Data(), bytes))
            return false;
    }
    if (hasAlpha) {
        const auto bytes = static_cast<std::size_t>(area);
        if (!alpha.Allocate(bytes) || !Inflate(input.data + alphaStart, m_alphaSize, alpha.Data(), bytes))
            return false;
    }
    if (hasPixels || hasAlpha) {
        const Planes planes{colour.Data(),
                            alpha.Data(),
                            area,
                            paddedWidth,
                            surface->GetPixelAddress(0, 0),
                            surface->GetPitch(),
                            m_width,
                            m_height,
                            hasPixels && !hasAlpha ? 0xFF000000u : 0u};
        Unpredict(planes);
    }
    image->SetOrigin(m_originX, m_originY);
    return true;
}

}  // namespace decodecg
