#include "graphics/decodecg/decode_qnt.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace decodecg {

namespace {

// Inflates one stream a piece at a time into a small buffer, so that a
// picture is never held twice. A stream that ends early reads as zeros from
// there on (the picture's remaining stored bytes are zero); one that is cut
// off, damaged or longer than the picture fails.
class StreamPieces {
public:
    StreamPieces(const std::uint8_t* data, std::int64_t size) {
        m_ok = inflateInit(&m_stream) == Z_OK;
        m_initialised = m_ok;
        m_rest = size;
        m_next = data;
    }
    ~StreamPieces() {
        if (m_initialised)
            inflateEnd(&m_stream);
    }
    StreamPieces(const StreamPieces&) = delete;
    StreamPieces& operator=(const StreamPieces&) = delete;

    // Fills out with the next count bytes of the picture.
    bool Read(std::uint8_t* out, std::size_t count) {
        if (!m_ok)
            return false;
        std::size_t filled = 0;
        while (filled < count && !m_ended) {
            FeedInput();
            m_stream.next_out = out + filled;
            m_stream.avail_out = static_cast<uInt>(count - filled);
            const uInt before = m_stream.avail_out;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            filled += before - m_stream.avail_out;
            if (result == Z_STREAM_END) {
                m_ended = true;
            } else if (result == Z_BUF_ERROR && m_stream.avail_in == 0 && m_rest == 0) {
                return m_ok = false;  // cut off before its end
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                return m_ok = false;
            }
        }
        if (filled < count)
            std::memset(out + filled, 0, count - filled);
        return true;
    }

    // After the whole picture: the stream must end here, with nothing more.
    bool Finish() {
        if (!m_ok)
            return false;
        while (!m_ended) {
            FeedInput();
            std::uint8_t extra = 0;
            m_stream.next_out = &extra;
            m_stream.avail_out = 1;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (m_stream.avail_out == 0)
                return false;  // more bytes than the picture holds
            if (result == Z_STREAM_END)
                m_ended = true;
            else if (result != Z_OK || (m_stream.avail_in == 0 && m_rest == 0))
                return false;
        }
        m_initialised = false;
        return inflateEnd(&m_stream) == Z_OK;
    }

private:
    void FeedInput() {
        if (m_stream.avail_in == 0 && m_rest > 0) {
            const std::int64_t piece = std::min<std::int64_t>(m_rest, UINT_MAX);
            m_stream.next_in = const_cast<Bytef*>(m_next);
            m_stream.avail_in = static_cast<uInt>(piece);
            m_next += piece;
            m_rest -= piece;
        }
    }

    z_stream m_stream{};
    const std::uint8_t* m_next = nullptr;
    std::int64_t m_rest = 0;
    bool m_ok = false;
    bool m_initialised = false;
    bool m_ended = false;
};

constexpr std::size_t kPieceBytes = 64 * 1024;

// The value of the byte at p (a channel of pixel x, y) from its stored byte:
// stored = predictor − value, the predictor being the left value on the top
// row, the upper value in the left column and their halved sum elsewhere.
inline std::uint8_t EdgeValue(const std::uint8_t* p, int x, int y, std::int64_t pitch, std::uint8_t stored,
                              int step) {
    if (y == 0)
        return x == 0 ? stored : static_cast<std::uint8_t>(p[-step] - stored);
    if (x == 0)
        return static_cast<std::uint8_t>(p[-pitch] - stored);
    return static_cast<std::uint8_t>(((p[-step] + p[-pitch]) >> 1) - stored);
}

inline std::uint8_t InnerValue(const std::uint8_t* p, std::int64_t pitch, std::uint8_t stored) {
    return static_cast<std::uint8_t>(((p[-4] + p[-pitch]) >> 1) - stored);
}

// One colour channel (byte `channel` of each pixel), stored in 2 × 2 blocks:
// top-left, bottom-left, top-right, bottom-right. The values are written
// straight into the surface and predicted from it; the padding column and row
// of an odd size are read from the stream and dropped.
bool ReadChannel(StreamPieces& stream, std::uint8_t* base, std::int64_t pitch, int width, int height,
                 int channel, std::uint8_t* piece) {
    const std::int64_t blocksPerRow = (std::int64_t{width} + 1) / 2;
    const std::int64_t blockRows = (std::int64_t{height} + 1) / 2;
    std::int64_t bx = 0;
    std::int64_t by = 0;
    std::int64_t left = blocksPerRow * blockRows * 4;
    while (left > 0) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(left, kPieceBytes));
        if (!stream.Read(piece, count))
            return false;
        left -= static_cast<std::int64_t>(count);
        const std::uint8_t* s = piece;
        for (std::size_t n = 0; n < count; n += 4, s += 4) {
            const int x = static_cast<int>(bx * 2);
            const int y = static_cast<int>(by * 2);
            std::uint8_t* p = base + y * pitch + std::int64_t{x} * 4 + channel;
            const bool right = x + 1 < width;
            const bool below = y + 1 < height;
            if (x > 0 && y > 0 && right && below) {
                p[0] = InnerValue(p, pitch, s[0]);
                p[pitch] = InnerValue(p + pitch, pitch, s[1]);
                p[4] = InnerValue(p + 4, pitch, s[2]);
                p[pitch + 4] = InnerValue(p + pitch + 4, pitch, s[3]);
            } else {
                p[0] = EdgeValue(p, x, y, pitch, s[0], 4);
                if (below)
                    p[pitch] = EdgeValue(p + pitch, x, y + 1, pitch, s[1], 4);
                if (right)
                    p[4] = EdgeValue(p + 4, x + 1, y, pitch, s[2], 4);
                if (right && below)
                    p[pitch + 4] = EdgeValue(p + pitch + 4, x + 1, y + 1, pitch, s[3], 4);
            }
            if (++bx == blocksPerRow) {
                bx = 0;
                ++by;
            }
        }
    }
    return true;
}

// The alpha plane, row by row at the padded width, into byte 3 of each pixel.
bool ReadAlpha(StreamPieces& stream, std::uint8_t* base, std::int64_t pitch, int width, int height,
               std::uint8_t* piece) {
    const std::int64_t paddedWidth = std::int64_t{width} + (width & 1);
    const std::int64_t paddedHeight = std::int64_t{height} + (height & 1);
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t left = paddedWidth * paddedHeight;
    while (left > 0) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(left, kPieceBytes));
        if (!stream.Read(piece, count))
            return false;
        left -= static_cast<std::int64_t>(count);
        std::size_t n = 0;
        while (n < count) {
            // The rest of this row that the piece holds.
            const std::int64_t span = std::min<std::int64_t>(paddedWidth - x, count - n);
            if (y < height) {
                std::uint8_t* p = base + y * pitch + x * 4 + 3;
                const std::int64_t end = std::min<std::int64_t>(x + span, width);
                std::int64_t i = x;
                for (; i < end && (i == 0 || y == 0); ++i, p += 4)
                    *p = EdgeValue(p, static_cast<int>(i), static_cast<int>(y), pitch, piece[n + (i - x)], 4);
                for (; i < end; ++i, p += 4)
                    *p = InnerValue(p, pitch, piece[n + (i - x)]);
            }
            n += static_cast<std::size_t>(span);
            x += span;
            if (x == paddedWidth) {
                x = 0;
                ++y;
            }
        }
    }
    return true;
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

    std::uint8_t* base = surface->GetPixelAddress(0, 0);
    const std::int64_t pitch = surface->GetPitch();
    std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[kPieceBytes]);
    if (hasPixels) {
        StreamPieces stream(input.data + pixelStart, m_pixelSize);
        for (int channel = 0; channel < 3; ++channel) {
            if (!ReadChannel(stream, base, pitch, m_width, m_height, channel, piece.get()))
                return false;
        }
        if (!stream.Finish())
            return false;
        // Alpha 255 until an alpha stream says otherwise.
        for (int y = 0; y < m_height; ++y) {
            std::uint8_t* p = base + y * pitch + 3;
            for (int x = 0; x < m_width; ++x, p += 4)
                *p = 255;
        }
    }
    if (hasAlpha) {
        StreamPieces stream(input.data + alphaStart, m_alphaSize);
        if (!ReadAlpha(stream, base, pitch, m_width, m_height, piece.get()) || !stream.Finish())
            return false;
    }
    image->SetOrigin(m_originX, m_originY);
    return true;
}

}  // namespace decodecg
