/*
 * Serialises fonts in two passes. The first writes the index with zeroed offsets and lengths while
 * queueing the glyphs' data. The second appends the queued data behind the header and index, and
 * patches the place and length of that data into the glyph's record. The offsets have to wait
 * because the data starts after the index, whose length is known once the last font is laid out.
 */
#include "testing/font_pack_writer.h"

#include <algorithm>

#include "graphics/external_font_pack.h"
#include "testing/writer_support.h"

namespace testsupport {
namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> PackRows(const FontPackGlyph& glyph, std::uint32_t key) {
    const std::size_t stride =
        static_cast<std::size_t>(chipmunk::CExternalFontPack::GlyphStride(glyph.width));
    std::vector<std::uint8_t> bits(stride * key, 0);
    // Missing rows and short rows leave zero bits; rows beyond the key and samples beyond the
    // width are dropped. Sample 10 sets 0x80 >> 2 = 0x20 in byte 1.
    for (std::uint32_t r = 0; r < key && r < glyph.rows.size(); ++r) {
        // Bottom row first.
        std::uint8_t* row = bits.data() + (key - 1 - r) * stride;
        for (int j = 0; j < glyph.width && j < static_cast<int>(glyph.rows[r].size()); ++j)
            if (glyph.rows[r][j] == '#')
                row[j / 8] |= static_cast<std::uint8_t>(0x80 >> (j % 8));
    }
    return bits;
}

}  // namespace

FontPackGlyph SolidGlyph(int code, int width, int key) {
    FontPackGlyph glyph;
    glyph.code = code;
    glyph.width = width;
    glyph.rows.assign(key, std::string(width, '#'));
    return glyph;
}

FontPackImage BuildFontPack(const std::vector<FontPackFont>& fonts) {
    std::vector<std::uint8_t> index;
    struct Pending {
        std::size_t recordAt;
        std::vector<std::uint8_t> data;
    };
    std::vector<Pending> pending;
    Put32(index, static_cast<std::uint32_t>(fonts.size()));
    for (const FontPackFont& font : fonts) {
        Put32(index, static_cast<std::uint32_t>(font.sizes.size()));
        for (const FontPackSize& size : font.sizes) {
            // Raised to the highest glyph index plus one, so that every record written below falls
            // inside the resized index.
            int count = size.glyphCount;
            for (const FontPackGlyph& glyph : size.glyphs)
                count = std::max(count, chipmunk::CExternalFontPack::GlyphIndex(glyph.code) + 1);
            Put32(index, size.key);
            Put32(index, 0);
            Put32(index, static_cast<std::uint32_t>(count));
            const std::size_t first = index.size();
            // A record takes 10 bytes: width (2), data offset (4) and data length (4), low byte
            // first.
            index.resize(first + 10 * static_cast<std::size_t>(count), 0);
            for (const FontPackGlyph& glyph : size.glyphs) {
                const std::size_t at = first + 10 * chipmunk::CExternalFontPack::GlyphIndex(glyph.code);
                index[at] = static_cast<std::uint8_t>(glyph.width);
                index[at + 1] = static_cast<std::uint8_t>(glyph.width >> 8);
                // The record is remembered by its offset, since a pointer would dangle once the
                // index grows.
                if (!glyph.omitData)
                    pending.push_back({at, glyph.rawData.empty() ? ZlibCompress(PackRows(glyph, size.key))
                                                                 : glyph.rawData});
            }
        }
    }
    FontPackImage image;
    image.indexLength = static_cast<std::uint32_t>(index.size());
    std::vector<std::uint8_t>& out = image.bytes;
    out = {'F', 'N', 'A', 0};
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, image.indexLength);
    out.insert(out.end(), index.begin(), index.end());
    for (const Pending& p : pending) {
        // 16 is the header's size: the tag and three 32-bit numbers. The current file size is
        // where this data is about to start, so it must be read before the insert.
        Set32(out, 16 + p.recordAt + 2, static_cast<std::uint32_t>(out.size()));
        Set32(out, 16 + p.recordAt + 6, static_cast<std::uint32_t>(p.data.size()));
        out.insert(out.end(), p.data.begin(), p.data.end());
    }
    return image;
}

}  // namespace testsupport
