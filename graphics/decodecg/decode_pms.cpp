/*
 * Decodes a 40-byte header and then one or two command streams into 4-byte pixels. Each stream is
 * a loop over Rows: NextCommand settles the position, one byte selects a command, and the cursor
 * moves on by the pixels that command covers. For 16-bit images RunColour goes first and writes
 * whole pixels with alpha 255; RunSingle may then replace the alpha bytes, which the opposite
 * order would wipe out. Commands can copy from rows above, so rows must be filled from top to
 * bottom.
 */
#include "graphics/decodecg/decode_pms.h"

#include <algorithm>
#include <cstring>

namespace decodecg {

namespace {

// RGB 5-6-5 widened to 8 bits a channel by repeating the top bits; alpha 255.
inline std::uint32_t Widen(std::uint32_t v) {
    // 0xF800 has r = 31, which widens to (31 << 3) | (31 >> 2) = 248 | 7 = 255; g and b stay 0, so
    // the pixel is 0xFFFF0000.
    const std::uint32_t b = v & 0x1F;
    const std::uint32_t g = (v >> 5) & 0x3F;
    const std::uint32_t r = (v >> 11) & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

inline void Put(std::uint8_t* p, std::uint32_t v) {
    // memcpy keeps the access valid whatever the alignment of p.
    std::memcpy(p, &v, 4);
}

inline std::uint32_t Get(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Walks rows from the top: before each command, a full row moves on to the
// next; a run is cut at the row's end and its remaining pixels dropped.
struct Rows {
    std::uint8_t* base;
    std::int64_t pitch;
    int width;
    int height;
    int x = 0;
    int y = 0;

    // False once the last row is complete.
    bool NextCommand() {
        // One step down is enough: the run loops add at most Room() to x, so it never passes
        // width.
        if (x >= width) {
            x = 0;
            ++y;
        }
        return y < height;
    }
    int Room() const { return width - x; }
    std::uint8_t* At(int column, int row) const { return base + row * pitch + std::int64_t{column} * 4; }
};

// Commands that copy from outside the image write zero.
bool RunColour(const InputBytes& in, std::int64_t pos, Rows& rows) {
    while (rows.NextCommand()) {
        if (!in.Holds(pos, 1))
            return false;
        const std::uint8_t c = in.U8(pos);
        std::uint8_t* p = rows.At(rows.x, rows.y);
        int written = 0;
        // The command byte is itself the first byte of the 5-6-5 value, so a literal pixel takes 2
        // bytes in all. A value whose first byte is 0xF8 or more has to come through the 0xF8
        // escape below.
        if (c < 0xF8) {
            if (!in.Holds(pos, 2))
                return false;
            Put(p, Widen(in.U16(pos)));
            written = 1;
            pos += 2;
        } else if (c == 0xF8) {
            if (!in.Holds(pos, 3))
                return false;
            Put(p, Widen(in.U16(pos + 1)));
            written = 1;
            pos += 3;
        } else if (c == 0xF9) {
            if (!in.Holds(pos, 3))
                return false;
            const int n = in.U8(pos + 1) + 1;
            const std::uint32_t h = in.U8(pos + 2);
            if (!in.Holds(pos + 3, n))
                return false;
            // Only the writing is cut at the row's end. All n low bytes still count in pos, which
            // keeps the stream in step.
            const int shown = std::min(n, rows.Room());
            for (int i = 0; i < shown; ++i) {
                const std::uint32_t l = in.U8(pos + 3 + i);
                // h holds the top bits shared by the whole run (3 red, 2 green, 3 blue) and l the
                // low bits of one pixel (2 red, 4 green, 2 blue). With h = 0xE0 and l = 0xC0, v is
                // 0xE000 | 0x1800 = 0xF800, pure red.
                const std::uint32_t v = ((h & 0xE0) << 8) | ((l & 0xC0) << 5) | ((h & 0x18) << 6) |
                                        ((l & 0x3C) << 3) | ((h & 0x07) << 2) | (l & 0x03);
                Put(p + i * 4, Widen(v));
            }
            written = n;
            pos += 3 + n;
        } else if (c == 0xFA || c == 0xFB) {
            // 0xFA copies the pixel up and to the right, 0xFB the one up and to the left.
            const int column = rows.x + (c == 0xFA ? 1 : -1);
            const bool inside = rows.y > 0 && column >= 0 && column < rows.width;
            Put(p, inside ? Get(rows.At(column, rows.y - 1)) : 0);
            written = 1;
            pos += 1;
        } else if (c == 0xFC) {
            if (!in.Holds(pos, 6))
                return false;
            // Here n counts pairs: a count byte of 0 gives 2 pairs, so 4 pixels alternating
            // between the two colours. A cut at the row's end may fall inside a pair.
            const int n = in.U8(pos + 1) + 2;
            const std::uint32_t pq[2] = {Widen(in.U16(pos + 2)), Widen(in.U16(pos + 4))};
            const int shown = std::min(2 * n, rows.Room());
            for (int i = 0; i < shown; ++i)
                Put(p + i * 4, pq[i & 1]);
            written = 2 * n;
            pos += 6;
        } else if (c == 0xFD) {
            if (!in.Holds(pos, 4))
                return false;
            const int n = in.U8(pos + 1) + 3;
            const std::uint32_t v = Widen(in.U16(pos + 2));
            const int shown = std::min(n, rows.Room());
            for (int i = 0; i < shown; ++i)
                Put(p + i * 4, v);
            written = n;
            pos += 4;
        } else {  // 0xFE two rows up, 0xFF one row up
            if (!in.Holds(pos, 2))
                return false;
            const int n = in.U8(pos + 1) + 2;
            const int up = c == 0xFE ? 2 : 1;
            // Source and target are the same columns of different rows, so the ranges do not
            // overlap and memcpy is allowed.
            const std::size_t bytes = static_cast<std::size_t>(std::min(n, rows.Room())) * 4;
            if (rows.y >= up)
                std::memcpy(p, rows.At(rows.x, rows.y - up), bytes);
            else
                std::memset(p, 0, bytes);
            written = n;
            pos += 2;
        }
        // A run longer than the row leaves x at exactly width, and NextCommand then starts the
        // next row.
        rows.x += std::min(written, rows.Room());
    }
    return true;
}

// The single-channel set, writing byte 3 of each pixel.
bool RunSingle(const InputBytes& in, std::int64_t pos, Rows& rows) {
    while (rows.NextCommand()) {
        if (!in.Holds(pos, 1))
            return false;
        const std::uint8_t c = in.U8(pos);
        std::uint8_t* p = rows.At(rows.x, rows.y) + 3;
        int written = 0;
        // Values below 0xF8 stand for themselves in one byte; higher ones need the 0xF8 escape.
        if (c < 0xF8) {
            *p = c;
            written = 1;
            pos += 1;
        } else if (c == 0xF8) {
            if (!in.Holds(pos, 2))
                return false;
            *p = in.U8(pos + 1);
            written = 1;
            pos += 2;
        } else if (c <= 0xFB) {
            // written stays 0, so the cursor keeps its place. The loop still ends, because pos
            // grows until Holds fails.
            pos += 1;  // no value
        } else if (c == 0xFC) {
            if (!in.Holds(pos, 4))
                return false;
            // Counts start one higher than in RunColour: at least 3 pairs here, 4 pixels for 0xFD
            // and 3 for the row copies.
            const int n = in.U8(pos + 1) + 3;
            const std::uint8_t ab[2] = {in.U8(pos + 2), in.U8(pos + 3)};
            const int shown = std::min(2 * n, rows.Room());
            for (int i = 0; i < shown; ++i)
                p[i * 4] = ab[i & 1];
            written = 2 * n;
            pos += 4;
        } else if (c == 0xFD) {
            if (!in.Holds(pos, 3))
                return false;
            const int n = in.U8(pos + 1) + 4;
            const std::uint8_t v = in.U8(pos + 2);
            const int shown = std::min(n, rows.Room());
            for (int i = 0; i < shown; ++i)
                p[i * 4] = v;
            written = n;
            pos += 3;
        } else {  // 0xFE two rows up, 0xFF one row up
            if (!in.Holds(pos, 2))
                return false;
            const int n = in.U8(pos + 1) + 3;
            const int up = c == 0xFE ? 2 : 1;
            const int shown = std::min(n, rows.Room());
            if (rows.y >= up) {
                const std::uint8_t* from = rows.At(rows.x, rows.y - up) + 3;
                // Only byte 3 is copied, so colour already written to these pixels stays as it is.
                for (int i = 0; i < shown; ++i)
                    p[i * 4] = from[i * 4];
            } else {
                for (int i = 0; i < shown; ++i)
                    p[i * 4] = 0;
            }
            written = n;
            pos += 2;
        }
        rows.x += std::min(written, rows.Room());
    }
    return true;
}

}  // namespace

bool CDecodePMS::Decode(const InputBytes& input, CCGSurface* image) {
    if (!input.Holds(0, 40))
        return false;
    m_bitsPerPixel = input.U8(6);
    m_originX = input.I32(16);
    m_originY = input.I32(20);
    m_width = input.I32(24);
    m_height = input.I32(28);
    m_pixelOffset = input.U32(32);
    m_alphaOffset = input.U32(36);
    if (!m_factory)
        return false;
    ISurface* surface = nullptr;
    // Another depth than 16 or 8 leaves surface null and fails just below.
    if (m_bitsPerPixel == 16)
        surface = m_alphaOffset != 0 ? m_factory->CreateColourAlpha(m_width, m_height, 32)
                                     : m_factory->CreateColour(m_width, m_height, 32);
    else if (m_bitsPerPixel == 8)
        surface = m_factory->CreateAlpha(m_width, m_height);
    if (!surface)
        return false;
    // Handed over before the streams run, so on a failure below the image still owns the surface
    // and releases it.
    image->SetSurface(surface);

    Rows rows{surface->GetPixelAddress(0, 0), surface->GetPitch(), m_width, m_height};
    if (m_bitsPerPixel == 8) {
        // Only byte 3 of each pixel is written here; the other three keep what CreateAlpha left in
        // them.
        if (!RunSingle(input, m_pixelOffset, rows))
            return false;
    } else {
        if (!RunColour(input, m_pixelOffset, rows))
            return false;
        // The alpha part fills the alpha bytes of the same pixels.
        Rows alphaRows{rows.base, rows.pitch, m_width, m_height};
        // The alpha pass needs its own Rows, starting at (0, 0), because the colour pass has left
        // rows below the last row.
        if (m_alphaOffset != 0 && !RunSingle(input, m_alphaOffset, alphaRows))
            return false;
    }
    // Set last, so a failed decode leaves the image's origin untouched.
    image->SetOrigin(m_originX, m_originY);
    return true;
}

}  // namespace decodecg
