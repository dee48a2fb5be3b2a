#include "platform/text/coverage_font.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/text/sjis.h"

namespace platform::text {
namespace {

constexpr const char* kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kMinchoFile = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

// The file fontconfig holds for exactly this family; empty when it only has
// a substitute.
std::string FamilyFile(const char* family) {
    if (!FcInit())
        return std::string();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* found = nullptr;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(found)) == family &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// Both families' files, asked of fontconfig once a process: its set-up (the
// configuration and the font caches) takes milliseconds.
struct FaceFiles {
    std::string gothic = FamilyFile("IPAGothic");
    std::string mincho = FamilyFile("IPAMincho");
};

const FaceFiles& Files() {
    static const FaceFiles files;
    return files;
}

std::uint32_t NextCodePoint(const std::string& s, std::size_t& at) {
    const unsigned char c = static_cast<unsigned char>(s[at]);
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (at + length > s.size())
        length = 1;
    std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    at += length;
    return code;
}

// Per byte of a monochrome row (first column in the top bit), its eight
// samples in memory order: 255 for a set bit, 0 for a clear one.
const std::array<std::uint64_t, 256>& ExpandedBits() {
    static const std::array<std::uint64_t, 256> table = [] {
        std::array<std::uint64_t, 256> made{};
        for (int byte = 0; byte < 256; ++byte) {
            std::uint8_t samples[8];
            for (int b = 0; b < 8; ++b)
                samples[b] = (byte & (0x80 >> b)) ? 255 : 0;
            std::memcpy(&made[static_cast<std::size_t>(byte)], samples, sizeof(samples));
        }
        return made;
    }();
    return table;
}

}  // namespace

CCoverageFont::~CCoverageFont() {
    Close();
}

void CCoverageFont::Close() {
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
    m_face = nullptr;
    m_library = nullptr;
    m_file.clear();
}

bool CCoverageFont::IsMinchoFace(std::string_view sjisFace) {
    const std::string utf8 = SjisToUtf8(sjisFace);
    return utf8.find("明朝") != std::string::npos || utf8.find("Mincho") != std::string::npos ||
           utf8.find("MINCHO") != std::string::npos;
}

void PrepareCoverageFonts() {
    Files();
}

bool CCoverageFont::Open(std::string_view sjisFace, int pixelHeight) {
    Close();
    if (pixelHeight < 1 || pixelHeight > 4096)
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    m_library = library;
    const bool mincho = IsMinchoFace(sjisFace);
    FT_Face face = nullptr;
    for (const std::string& file :
         {mincho ? Files().mincho : Files().gothic, std::string(mincho ? kMinchoFile : kGothicFile),
          std::string(kGothicFile)}) {
        if (!file.empty() && FT_New_Face(library, file.c_str(), 0, &face) == 0) {
            m_file = file;
            break;
        }
        face = nullptr;
    }
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        if (face)
            FT_Done_Face(face);
        Close();
        return false;
    }
    m_face = face;
    m_ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    return true;
}

void CCoverageFont::TextOutCoverage(std::uint8_t* samples, int pitch, int width, int height,
                                    std::string_view sjis) {
    FT_Face face = static_cast<FT_Face>(m_face);
    if (!face || !samples)
        return;
    const std::string utf8 = SjisToUtf8(sjis);
    const std::array<std::uint64_t, 256>& expanded = ExpandedBits();
    int penX = 0;
    for (std::size_t at = 0; at < utf8.size() && penX < width;) {
        const std::uint32_t code = NextCodePoint(utf8, at);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = penX + face->glyph->bitmap_left;
        const int top = m_ascender - face->glyph->bitmap_top;
        // The columns inside the buffer, once a glyph.
        const int first = std::max(0, -left);
        const int end = std::min(static_cast<int>(bitmap.width), width - left);
        for (int row = 0; row < static_cast<int>(bitmap.rows) && first < end; ++row) {
            const int y = top + row;
            if (y < 0 || y >= height)
                continue;
            const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            // Indexed by glyph column: out[column] is buffer column left + column.
            std::uint8_t* out = samples + static_cast<std::ptrdiff_t>(y) * pitch;
            out += left;
            if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
                for (int column = first; column < end; ++column)
                    if (bits[column] >= 128)
                        out[column] = 255;
                continue;
            }
            int column = first;
            for (; column < end && (column & 7) != 0; ++column)
                if (bits[column >> 3] & (0x80 >> (column & 7)))
                    out[column] = 255;
            // Whole bytes of eight columns: each set bit ORs 255 into its sample.
            for (; column + 8 <= end; column += 8) {
                const unsigned char byte = bits[column >> 3];
                std::uint64_t eight = 0;
                std::memcpy(&eight, out + column, sizeof(eight));
                eight |= expanded[byte];
                std::memcpy(out + column, &eight, sizeof(eight));
            }
            for (; column < end; ++column)
                if (bits[column >> 3] & (0x80 >> (column & 7)))
                    out[column] = 255;
        }
        penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

static_assert(std::endian::native == std::endian::little, "rows of bits are read as little-endian words");

void CCoverageFont::TextOutCoverageBits(std::uint64_t* rows, int wordsPerRow, int width, int height,
                                        std::string_view sjis) {
    FT_Face face = static_cast<FT_Face>(m_face);
    if (!face || !rows || wordsPerRow <= 0)
        return;
    width = std::min(width, 64 * wordsPerRow);
    const std::string utf8 = SjisToUtf8(sjis);
    int penX = 0;
    for (std::size_t at = 0; at < utf8.size() && penX < width;) {
        const std::uint32_t code = NextCodePoint(utf8, at);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = penX + face->glyph->bitmap_left;
        const int top = m_ascender - face->glyph->bitmap_top;
        // The columns inside the buffer, once a glyph.
        const int first = std::max(0, -left);
        const int end = std::min(static_cast<int>(bitmap.width), width - left);
        for (int row = 0; row < static_cast<int>(bitmap.rows) && first < end; ++row) {
            const int y = top + row;
            if (y < 0 || y >= height)
                continue;
            const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::uint64_t* out = rows + static_cast<std::ptrdiff_t>(y) * wordsPerRow;
            auto set = [out](int x) { out[x >> 6] |= std::uint64_t{1} << (x & 63); };
            if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
                for (int column = first; column < end; ++column)
                    if (bits[column] >= 128)
                        set(left + column);
                continue;
            }
            int column = first;
            for (; column < end && (column & 7) != 0; ++column)
                if (bits[column >> 3] & (0x80 >> (column & 7)))
                    set(left + column);
            // Up to 64 columns at a time: the row's bytes (first column in
            // each byte's top bit) turned to bits in column order, placed at
            // once; columns past the end are masked off.
            const int rowBytes = (static_cast<int>(bitmap.width) + 7) / 8;
            for (; column < end; column += 64) {
                // Eight bytes at once where the row has them; the row's last
                // few gathered in a register (a short copy into memory read
                // back as a word stalls the load).
                std::uint64_t v = 0;
                const int from = column >> 3;
                if (rowBytes - from >= 8) {
                    std::memcpy(&v, bits + from, sizeof v);
                } else {
                    for (int b = 0; b < rowBytes - from; ++b)
                        v |= std::uint64_t{bits[from + b]} << (8 * b);
                }
                v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
                v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
                v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
                const int count = std::min(64, end - column);
                if (count < 64)
                    v &= (std::uint64_t{1} << count) - 1;
                if (v == 0)
                    continue;
                const int x = left + column;
                out[x >> 6] |= v << (x & 63);
                if ((x & 63) != 0 && (x >> 6) + 1 < wordsPerRow)
                    out[(x >> 6) + 1] |= v >> (64 - (x & 63));
            }
        }
        penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

}  // namespace platform::text
