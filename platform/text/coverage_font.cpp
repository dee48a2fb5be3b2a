#include "platform/text/coverage_font.h"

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
    int penX = 0;
    for (std::size_t at = 0; at < utf8.size() && penX < width;) {
        const std::uint32_t code = NextCodePoint(utf8, at);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = penX + face->glyph->bitmap_left;
        const int top = m_ascender - face->glyph->bitmap_top;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
            const int y = top + row;
            if (y < 0 || y >= height)
                continue;
            const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
                const int x = left + column;
                if (x < 0 || x >= width)
                    continue;
                const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                     ? (bits[column >> 3] & (0x80 >> (column & 7)))
                                     : bits[column] >= 128;
                if (set)
                    samples[static_cast<std::ptrdiff_t>(y) * pitch + x] = 255;
            }
        }
        penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

}  // namespace platform::text
