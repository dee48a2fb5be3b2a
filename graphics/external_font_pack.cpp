/*
 * Reads a bitmap font pack: the index is parsed once into fonts, cell sizes and glyph records, and
 * glyph bitmaps are read and inflated on request. Open checks the header and passes the index to
 * ParseIndex; lookups then go through FindGlyph, which turns a character code into a dense index.
 * Lengths and counts from the file are checked against the bytes available before they size a
 * buffer. Since glyph data stays on disk, ReadGlyph needs the file to remain open.
 */
#include "graphics/external_font_pack.h"

#include <cstring>

#include "foundation/compression/zlib_stream.h"

namespace chipmunk {
namespace {

constexpr std::uint32_t kHeaderBytes = 16;
// The least bytes a record takes in the index: a damaged count cannot ask for
// more records than the bytes left could hold.
constexpr std::uint32_t kSizeRecordBytes = 12;
// Two bytes of width, then four each of offset and length, as ParseIndex reads them.
constexpr std::uint32_t kGlyphRecordBytes = 10;

// Reads little-endian fields of the index, never past its end.
class IndexCursor {
public:
    explicit IndexCursor(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    // Cannot wrap below zero, because the readers check the bytes left before they move m_at.
    std::size_t Left() const { return m_bytes.size() - m_at; }
    bool U32(std::uint32_t& value) {
        if (Left() < 4)
            return false;
        const std::uint8_t* p = m_bytes.data() + m_at;
        // The top byte is made unsigned before the shift, since moving it into the sign bit of an
        // int would go wrong for values from 0x80.
        value = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
        m_at += 4;
        return true;
    }
    bool U16(std::uint32_t& value) {
        if (Left() < 2)
            return false;
        value = m_bytes[m_at] | m_bytes[m_at + 1] << 8;
        m_at += 2;
        return true;
    }
    bool Skip(std::size_t n) {
        if (Left() < n)
            return false;
        m_at += n;
        return true;
    }
    // A count: not negative and no more records than the bytes left hold.
    bool Count(std::uint32_t recordBytes, std::size_t& count) {
        std::uint32_t raw = 0;
        // With 25 bytes left and records of 10 bytes, a count of 2 passes and 3 is refused. Left
        // is taken after the count itself was read.
        if (!U32(raw) || static_cast<std::int32_t>(raw) < 0 || raw > Left() / recordBytes)
            return false;
        count = raw;
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

CExternalFontPack::~CExternalFontPack() {
    Close();
}

void CExternalFontPack::Close() {
    m_fonts.clear();
    if (m_file.IsOpen())
        m_file.Close();
}

bool CExternalFontPack::Open(const std::string& path) {
    // Fonts of an earlier pack are dropped even if the new file cannot be opened.
    Close();
    if (!m_file.Open(path))
        return false;
    std::uint8_t header[kHeaderBytes];
    if (!m_file.Read(header, kHeaderBytes))
        return false;
    auto field = [&](int at) {
        return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | std::uint32_t{header[at + 3]} << 24;
    };
    if (std::memcmp(header, "FNA", 4) != 0 || field(4) != 0)
        return false;
    // The subtraction in the check below cannot wrap, as 16 header bytes have just been read from
    // the file.
    const std::uint32_t indexLength = field(12);
    // A damaged length must not size a buffer larger than the file.
    if (indexLength <= 3 || indexLength > m_file.GetSize() - kHeaderBytes)
        return false;
    std::vector<std::uint8_t> index(indexLength);
    if (!m_file.Read(index.data(), indexLength))
        return false;
    return ParseIndex(index);
}

bool CExternalFontPack::ParseIndex(const std::vector<std::uint8_t>& index) {
    IndexCursor cursor(index);
    std::size_t fontCount = 0;
    // A font takes at least its 4-byte size count.
    if (!cursor.Count(4, fontCount))
        return false;
    // Records exist before they are filled. If parsing stops early, those not reached keep a
    // length of 0, which ReadGlyph refuses.
    m_fonts.resize(fontCount);
    for (CExternalFont& font : m_fonts) {
        std::size_t sizeCount = 0;
        if (!cursor.Count(kSizeRecordBytes, sizeCount))
            return false;
        font.m_sizes.resize(sizeCount);
        for (CExternalFontBySize& size : font.m_sizes) {
            std::size_t glyphCount = 0;
            if (!cursor.U32(size.m_key) || !cursor.Skip(4) || !cursor.Count(kGlyphRecordBytes, glyphCount))
                return false;
            size.m_glyphs.resize(glyphCount);
            for (CExternalCompressedFont& glyph : size.m_glyphs) {
                std::uint32_t width = 0;
                if (!cursor.U16(width) || !cursor.U32(glyph.m_offset) || !cursor.U32(glyph.m_length))
                    return false;
                glyph.m_width = static_cast<int>(width);
            }
        }
    }
    return true;
}

// Packs the valid codes without gaps: 0x20 to 0x7E give 0 to 94, 0xA1 to 0xDF give 95 to 157, and
// two-byte codes follow from 158.
int CExternalFontPack::GlyphIndex(int code) {
    if (code >= 0x20 && code <= 0x7E)
        return code - 0x20;
    if (code >= 0xA1 && code <= 0xDF)
        return code - 0x42;
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    if (code < 0 || code > 0xFFFF || trail < 0x40 || trail == 0x7F || trail > 0xFC)
        return -1;
    // Trail byte 0x7F is not used, so later trails move down by one and a lead byte spans 188
    // indices. 0x8140 gives 158, 0x9FFC gives 5985, and 0xE040 continues at 5986.
    const int bias = trail < 0x7F ? 0 : 1;
    if (lead >= 0x81 && lead <= 0x9F)
        return lead * 188 + trail - 24158 - bias;
    if (lead >= 0xE0 && lead <= 0xEF)
        return lead * 188 + trail - 36190 - bias;
    return -1;
}

// Needs an exact key; there is no nearest size. The pointer leads into m_fonts, so it dies when
// the pack is reopened or closed. foundKey is written only on success.
const CExternalCompressedFont* CExternalFontPack::FindGlyph(int font, std::uint32_t key, int code,
                                                            std::uint32_t* foundKey) const {
    if (font < 0 || static_cast<std::size_t>(font) >= m_fonts.size())
        return nullptr;
    for (const CExternalFontBySize& size : m_fonts[font].m_sizes) {
        if (size.m_key != key)
            continue;
        const int glyph = GlyphIndex(code);
        if (glyph < 0 || static_cast<std::size_t>(glyph) >= size.m_glyphs.size())
            return nullptr;
        if (foundKey)
            *foundKey = size.m_key;
        return &size.m_glyphs[glyph];
    }
    return nullptr;
}

bool CExternalFontPack::GetGlyphWidth(int font, std::uint32_t key, int code, int& width) {
    const CExternalCompressedFont* glyph = FindGlyph(font, key, code, nullptr);
    if (!glyph)
        return false;
    width = glyph->m_width;
    return true;
}

bool CExternalFontPack::ReadGlyph(int font, std::uint32_t key, int code, int& width,
                                  std::vector<std::uint8_t>& bitmap) {
    std::uint32_t cellKey = 0;
    const CExternalCompressedFont* glyph = FindGlyph(font, key, code, &cellKey);
    if (!glyph || !m_file.IsOpen())
        return false;
    const std::uint64_t fileSize = m_file.GetSize();
    // The end is computed in 64 bits, so a large offset plus length cannot wrap and pass as lying
    // inside the file.
    if (glyph->m_offset >= fileSize || glyph->m_length < 1 ||
        std::uint64_t{glyph->m_offset} + glyph->m_length > fileSize)
        return false;
    std::vector<std::uint8_t> packed(glyph->m_length);
    if (!m_file.Seek(glyph->m_offset) || !m_file.Read(packed.data(), glyph->m_length))
        return false;
    // A zlib stream cannot inflate to more than about 1032 times its length,
    // so a larger output is refused before it is sized.
    const std::uint64_t outBytes = std::uint64_t{cellKey} * GlyphStride(glyph->m_width);
    if (outBytes > std::uint64_t{glyph->m_length} * 1032 + 64)
        return false;
    bitmap.assign(outBytes, 0);
    // The stream must fill the bitmap exactly. On failure the bitmap has already been resized, but
    // width is left unchanged.
    if (!nutria::InflateZlibStreamExactly(bitmap.data(), bitmap.size(), packed.data(), packed.size()))
        return false;
    width = glyph->m_width;
    return true;
}

}  // namespace chipmunk
