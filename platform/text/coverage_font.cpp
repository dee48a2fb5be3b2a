#include "platform/text/coverage_font.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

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

// The files to try for a face, in order.
std::array<std::string, 3> Candidates(bool mincho) {
    return {mincho ? Files().mincho : Files().gothic, std::string(mincho ? kMinchoFile : kGothicFile),
            std::string(kGothicFile)};
}

// A face opened from a file, with a FreeType library of its own.
struct OpenedFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Faces whose fonts have closed, kept for the next font of the same file:
// opening a face reads and checks the file's tables, about a millisecond for
// these large faces, while a size of its own on a kept face costs next to
// nothing. A face serves one font at a time, so fonts on different threads
// never share FreeType state. The pool lives as long as the process (a font
// may close during static destruction).
class CIdleFaces {
public:
    static CIdleFaces& Shared() {
        static CIdleFaces* const pool = new CIdleFaces;
        return *pool;
    }
    // A face of `file`, kept or newly opened; false when the file loads no face.
    bool Take(const std::string& file, OpenedFace& taken) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
                if (it->first == file) {
                    taken = it->second;
                    m_idle.erase(it);
                    return true;
                }
            }
        }
        OpenedFace opened;
        if (FT_Init_FreeType(&opened.library) != 0)
            return false;
        if (FT_New_Face(opened.library, file.c_str(), 0, &opened.face) != 0) {
            FT_Done_FreeType(opened.library);
            return false;
        }
        taken = opened;
        return true;
    }
    void Give(std::string file, OpenedFace face) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_idle.emplace_back(std::move(file), face);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, OpenedFace>> m_idle;
};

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

std::uint64_t LoadBigEndian(const std::uint8_t* at) {
    std::uint64_t v = 0;
    std::memcpy(&v, at, sizeof v);
    return __builtin_bswap64(v);
}

// ORs the `bytes` bytes of bits `from` (a multiple of 8; the first column in
// the top bit) into the row `to` of `rowBytes` bytes, the first column landing
// on column 8 * byteLeft + shift (shift 0 to 7), eight bytes at a time: what
// falls outside the row's bytes goes into the 8 bytes on either side of it or
// is dropped.
void OrShiftedRow(const std::uint8_t* from, int bytes, std::uint8_t* to, int rowBytes, int byteLeft,
                  int shift) {
    std::uint64_t carry = 0;
    for (int i = 0; i <= bytes; i += 8) {
        const std::uint64_t word = i < bytes ? LoadBigEndian(from + i) : 0;
        const std::uint64_t placed = (word >> shift) | carry;
        carry = shift == 0 ? 0 : word << (64 - shift);
        const int at = byteLeft + i;
        if (placed == 0 || at <= -8 || at >= rowBytes)
            continue;
        std::uint64_t here = 0;
        std::memcpy(&here, to + at, sizeof here);
        here |= __builtin_bswap64(placed);
        std::memcpy(to + at, &here, sizeof here);
    }
}

}  // namespace

CCoverageFont::~CCoverageFont() {
    Close();
    if (m_decoder)
        iconv_close(static_cast<iconv_t>(m_decoder));
}

void CCoverageFont::Decode(std::string_view sjis) {
    m_codes.clear();
    if (!m_decoder) {
        const iconv_t opened = iconv_open("UTF-32LE", "CP932");
        if (opened == reinterpret_cast<iconv_t>(-1)) {
            const std::string utf8 = SjisToUtf8(sjis);
            for (std::size_t at = 0; at < utf8.size();)
                m_codes.push_back(NextCodePoint(utf8, at));
            return;
        }
        m_decoder = opened;
    }
    const iconv_t decoder = static_cast<iconv_t>(m_decoder);
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(sjis.data());
    std::size_t fromLeft = sjis.size();
    std::uint32_t decoded[64];
    while (fromLeft > 0) {
        char* to = reinterpret_cast<char*>(decoded);
        std::size_t toLeft = sizeof decoded;
        const std::size_t result = iconv(decoder, &from, &fromLeft, &to, &toLeft);
        m_codes.insert(m_codes.end(), decoded, decoded + (to - reinterpret_cast<char*>(decoded)) / 4);
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // A byte that does not decode (or a lead byte cut at the end).
        m_codes.push_back('?');
        ++from;
        --fromLeft;
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    }
}

void CCoverageFont::Close() {
    if (m_face) {
        // The face goes back with only the sizes it came with.
        if (m_size)
            FT_Done_Size(static_cast<FT_Size>(m_size));
        CIdleFaces::Shared().Give(std::move(m_file),
                                  {static_cast<FT_Library>(m_library), static_cast<FT_Face>(m_face)});
    }
    m_face = nullptr;
    m_library = nullptr;
    m_size = nullptr;
    m_file.clear();
}

bool CCoverageFont::IsMinchoFace(std::string_view sjisFace) {
    const std::string utf8 = SjisToUtf8(sjisFace);
    return utf8.find("明朝") != std::string::npos || utf8.find("Mincho") != std::string::npos ||
           utf8.find("MINCHO") != std::string::npos;
}

void PrepareCoverageFonts() {
    // The gothic face, which most text asks for, is opened here too.
    for (const std::string& file : Candidates(false)) {
        OpenedFace opened;
        if (!file.empty() && CIdleFaces::Shared().Take(file, opened)) {
            CIdleFaces::Shared().Give(file, opened);
            break;
        }
    }
}

bool CCoverageFont::Open(std::string_view sjisFace, int pixelHeight) {
    Close();
    if (pixelHeight < 1 || pixelHeight > 4096)
        return false;
    OpenedFace opened;
    for (const std::string& file : Candidates(IsMinchoFace(sjisFace))) {
        if (!file.empty() && CIdleFaces::Shared().Take(file, opened)) {
            m_file = file;
            break;
        }
    }
    if (!opened.face)
        return false;
    m_library = opened.library;
    m_face = opened.face;
    // A size of this font's own, set up as a newly opened face's would be.
    FT_Size size = nullptr;
    if (FT_New_Size(opened.face, &size) != 0) {
        Close();
        return false;
    }
    m_size = size;
    if (FT_Activate_Size(size) != 0 ||
        FT_Set_Pixel_Sizes(opened.face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        Close();
        return false;
    }
    m_ascender = static_cast<int>(opened.face->size->metrics.ascender >> 6);
    return true;
}

void CCoverageFont::TextOutCoverage(std::uint8_t* samples, int pitch, int width, int height,
                                    std::string_view sjis) {
    FT_Face face = static_cast<FT_Face>(m_face);
    if (!face || !samples)
        return;
    Decode(sjis);
    const std::array<std::uint64_t, 256>& expanded = ExpandedBits();
    int penX = 0;
    for (std::size_t at = 0; at < m_codes.size() && penX < width; ++at) {
        const std::uint32_t code = m_codes[at];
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

void CCoverageFont::TextOutCoverageBits(std::uint8_t* rows, int pitch, int width, int height,
                                        std::string_view sjis) {
    FT_Face face = static_cast<FT_Face>(m_face);
    if (!face || !rows || pitch <= 16 || width <= 0 || height <= 0)
        return;
    width = std::min(width, 8 * (pitch - 16));
    const int rowBytes = (width + 7) / 8;
    Decode(sjis);
    int penX = 0;
    for (std::size_t at = 0; at < m_codes.size() && penX < width; ++at) {
        const std::uint32_t code = m_codes[at];
        if (FT_Load_Char(face, code, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        const int left = penX + slot->bitmap_left;
        const int top = m_ascender - slot->bitmap_top;
        // The load has already measured the box FreeType's own rendering
        // would fill (bitmap_left, bitmap_top and the bitmap's size).
        const int boxWidth = static_cast<int>(slot->bitmap.width);
        const int boxRows = static_cast<int>(slot->bitmap.rows);
        constexpr int kReach = 0x4000;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && boxWidth <= kReach && boxRows <= kReach &&
            std::abs(slot->bitmap_left) <= kReach && std::abs(slot->bitmap_top) <= kReach) {
            // The outline is rendered into a scratch bitmap of exactly that
            // box (FreeType moves a drop-out pixel that would fall outside
            // the box into it, so the box must be the same), rows padded to
            // whole 64-bit words, then ORed into the rows a word at a time.
            if (boxWidth > 0 && boxRows > 0) {
                const int scratchPitch = 8 * ((boxWidth + 63) / 64);
                m_scratch.assign(static_cast<std::size_t>(scratchPitch) * static_cast<std::size_t>(boxRows), 0);
                FT_Bitmap target{};
                target.rows = static_cast<unsigned>(boxRows);
                target.width = static_cast<unsigned>(boxWidth);
                target.pitch = scratchPitch;
                target.buffer = m_scratch.data();
                target.pixel_mode = FT_PIXEL_MODE_MONO;
                target.num_grays = 2;
                const FT_Pos dx = -static_cast<FT_Pos>(slot->bitmap_left) * 64;
                const FT_Pos dy = static_cast<FT_Pos>(boxRows - slot->bitmap_top) * 64;
                FT_Outline_Translate(&slot->outline, dx, dy);
                const FT_Error error =
                    FT_Outline_Get_Bitmap(static_cast<FT_Library>(m_library), &slot->outline, &target);
                FT_Outline_Translate(&slot->outline, -dx, -dy);
                if (error != 0)
                    continue;
                const int byteLeft = left >= 0 ? left / 8 : -((7 - left) / 8);
                const int shift = left - 8 * byteLeft;
                for (int row = 0; row < boxRows; ++row) {
                    const int y = top + row;
                    if (y >= 0 && y < height)
                        OrShiftedRow(m_scratch.data() + static_cast<std::ptrdiff_t>(row) * scratchPitch,
                                     scratchPitch, rows + static_cast<std::ptrdiff_t>(y) * pitch, rowBytes,
                                     byteLeft, shift);
                }
            }
            penX += static_cast<int>(slot->advance.x >> 6);
            continue;
        }
        // Any other glyph (an embedded bitmap, an outline out of reach) is
        // rendered by FreeType and set a sample at a time.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int renderedLeft = penX + slot->bitmap_left;
        const int renderedTop = m_ascender - slot->bitmap_top;
        const int first = std::max(0, -renderedLeft);
        const int end = std::min(static_cast<int>(bitmap.width), width - renderedLeft);
        for (int row = 0; row < static_cast<int>(bitmap.rows) && first < end; ++row) {
            const int y = renderedTop + row;
            if (y < 0 || y >= height)
                continue;
            const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::uint8_t* out = rows + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int column = first; column < end; ++column) {
                const bool covered = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                         ? (bits[column >> 3] & (0x80 >> (column & 7))) != 0
                                         : bits[column] >= 128;
                if (covered) {
                    const int x = renderedLeft + column;
                    out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
                }
            }
        }
        penX += static_cast<int>(slot->advance.x >> 6);
    }
}

}  // namespace platform::text
