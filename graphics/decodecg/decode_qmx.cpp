/*
 * Decodes a container that holds a JPEG colour part, a mask image or both into one surface. Decode
 * reads the part table from the header, unscrambles a private copy of each part present and hands
 * that copy to the matching decoder. A JPEG without a mask becomes the result directly; otherwise
 * the parts are merged pixel by pixel into a new surface. Held owns the decoded parts meanwhile,
 * so an early return frees them.
 */
#include "graphics/decodecg/decode_qmx.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "graphics/decodecg/decode_jpg.h"

namespace decodecg {

namespace {

// The part's bytes with the scramble of its first 16 undone.
std::vector<std::uint8_t> Unscrambled(const InputBytes& input, std::int64_t offset, std::int64_t size) {
    // The range is not checked here: the caller must have passed it through Holds.
    std::vector<std::uint8_t> part(input.data + offset, input.data + offset + size);
    // A part shorter than the table is unscrambled only as far as it goes: 10 bytes use the first
    // 10 values.
    const std::size_t n = std::min<std::size_t>(part.size(), kQMXScramble.size());
    for (std::size_t i = 0; i < n; ++i)
        part[i] ^= kQMXScramble[i];
    return part;
}

// Releases what it holds on every way out.
struct Held {
    ISurface* jpeg = nullptr;
    ICGSurface* mask = nullptr;
    ~Held() {
        if (jpeg)
            jpeg->Release();
        if (mask)
            mask->Release();
    }
};

}  // namespace

bool CDecodeQMX::Decode(const InputBytes& input, CCGSurface* image) {
    if (!input.Holds(0, 36) || input.U32(4) != 0)
        return false;
    m_width = input.I32(12);
    m_height = input.I32(16);
    m_jpegOffset = input.I32(20);
    m_jpegSize = input.I32(24);
    m_maskOffset = input.I32(28);
    m_maskSize = input.I32(32);
    // A size of zero or less, or an offset outside the input, means the part is absent; one that
    // starts inside but ends beyond fails below. In a 100-byte input, offset 100 is absent, while
    // offset 90 with size 20 fails.
    const bool hasJpeg = m_jpegSize > 0 && m_jpegOffset >= 0 && m_jpegOffset < input.size;
    const bool hasMask = m_maskSize > 0 && m_maskOffset >= 0 && m_maskOffset < input.size;
    if (!hasJpeg && !hasMask)
        return false;
    if ((hasJpeg && !input.Holds(m_jpegOffset, m_jpegSize)) ||
        (hasMask && !input.Holds(m_maskOffset, m_maskSize)))
        return false;

    Held held;
    if (hasJpeg) {
        const std::vector<std::uint8_t> part = Unscrambled(input, m_jpegOffset, m_jpegSize);
        held.jpeg =
            DecodeJPEGToSurface(part.data(), static_cast<int>(part.size()), m_width, m_height, m_factory);
        if (!held.jpeg)
            return false;
        if (!hasMask) {
            image->SetSurface(held.jpeg);
            // Clearing the pointer keeps Held from releasing the surface that the image now holds.
            held.jpeg = nullptr;
            return true;
        }
    }
    {
        const std::vector<std::uint8_t> part = Unscrambled(input, m_maskOffset, m_maskSize);
        // A mask that is itself a QMX would nest without end.
        if (m_decoder->DetectFormat(part.data(), static_cast<int>(part.size())) == kFormatQMX)
            return false;
        held.mask = m_decoder->Decode(part.data(), static_cast<int>(part.size()));
        if (!held.mask)
            return false;
    }
    // The mask is read at the header's size: a smaller one fails.
    if (held.mask->GetWidth() < m_width || held.mask->GetHeight() < m_height)
        return false;
    if (!m_factory)
        return false;
    ISurface* combined = hasJpeg ? m_factory->CreateColourAlpha(m_width, m_height, 32)
                                 : m_factory->CreateAlpha(m_width, m_height);
    if (!combined)
        return false;
    image->SetSurface(combined);
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* d = combined->GetPixelAddress(0, y);
        const std::uint8_t* m = held.mask->GetPixelAddress(0, y);
        if (hasJpeg) {
            const std::uint8_t* c = held.jpeg->GetPixelAddress(0, y);
            // Only the fourth byte of a mask pixel is used. A mask larger than the header's size
            // is cropped: at width 100, a 120-wide mask gives its columns 0 to 99.
            for (int x = 0; x < m_width; ++x, d += 4, c += 4, m += 4) {
                d[0] = c[0];
                d[1] = c[1];
                d[2] = c[2];
                d[3] = m[3];
            }
        } else {
            for (int x = 0; x < m_width; ++x, d += 4, m += 4)
                d[3] = m[3];
        }
    }
    return true;
}

}  // namespace decodecg
