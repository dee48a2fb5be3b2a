#include "platform/text/host_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>

#include "platform/text/sjis.h"

namespace platform::text {
namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The file fontconfig chooses for the request; empty when it has none.
std::string MatchFile(const FontRequest& request) {
    if (!FcInit())
        return std::string();
    FcPattern* pattern = FcPatternCreate();
    const std::string family = SjisToUtf8(request.face);
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, request.pixelHeight);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// The next character of a UTF-8 text; advances `at`.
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

void Blend(std::uint8_t* p, std::uint32_t rgb, unsigned coverage) {
    const unsigned colour[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};  // blue, green, red
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<std::uint8_t>((colour[i] * coverage + p[i] * (255 - coverage) + 127) / 255);
}

}  // namespace

CHostFont::~CHostFont() {
    Close();
}

void CHostFont::Close() {
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
    m_face = nullptr;
    m_library = nullptr;
    m_file.clear();
}

bool CHostFont::Open(const FontRequest& request) {
    Close();
    if (request.pixelHeight < 1 || request.pixelHeight > 1024)
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    m_library = library;
    FT_Face face = nullptr;
    for (const std::string& file : {MatchFile(request), std::string(kFallbackFont)}) {
        if (!file.empty() && FT_New_Face(library, file.c_str(), 0, &face) == 0) {
            m_file = file;
            break;
        }
        face = nullptr;
    }
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request.pixelHeight)) != 0) {
        if (face)
            FT_Done_Face(face);
        Close();
        return false;
    }
    m_face = face;
    m_pixelHeight = request.pixelHeight;
    m_ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // A bold request on a regular file is emboldened when drawn.
    m_bold = request.weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    m_underline = request.underline;
    m_strikeOut = request.strikeOut;
    NoteJisRoman();
    return true;
}

void CHostFont::NoteJisRoman() {
    FT_Face face = static_cast<FT_Face>(m_face);
    // A face whose backslash stands upright draws it as a yen sign: it
    // follows JIS X 0201 Roman (IPAGothic, as the fonts of Japan's desktops
    // do), and its tilde is an overline-like mark at the top of the cell.
    // A backslash leans: the ink of its upper half lies well left of the
    // ink of its lower half.
    m_jisRoman = false;
    m_tildeStandIn = false;
    if (FT_Get_Char_Index(face, '\\') == 0 || FT_Get_Char_Index(face, '/') == 0 ||
        FT_Load_Char(face, '\\', FT_LOAD_RENDER) != 0)
        return;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int rows = static_cast<int>(bitmap.rows);
    double sums[2] = {0, 0};
    double weights[2] = {0, 0};
    for (int row = 0; row < rows; ++row) {
        const int half = row * 2 < rows ? 0 : 1;
        for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
            const unsigned coverage = bitmap.buffer[row * bitmap.pitch + column];
            sums[half] += static_cast<double>(column) * coverage;
            weights[half] += coverage;
        }
    }
    if (weights[0] <= 0 || weights[1] <= 0)
        return;
    const double lean = sums[1] / weights[1] - sums[0] / weights[0];
    m_jisRoman = lean < std::max(1.0, bitmap.width / 4.0);
    const auto advanceOf = [face](std::uint32_t code) {
        return FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0 ? static_cast<int>(face->glyph->advance.x >> 6) : 0;
    };
    m_backslashAdvance = advanceOf('\\');
    m_tildeAdvance = advanceOf('~');
    // The full-width tilde at half its width fills a half-width cell.
    const int wide = FT_Get_Char_Index(face, 0xFF5E) != 0 ? advanceOf(0xFF5E) : 0;
    m_tildeStandIn = wide > 0 && m_tildeAdvance > 0 && std::abs(wide - 2 * m_tildeAdvance) <= 1;
}

CHostFont::Stand CHostFont::StandIn(std::uint32_t code) const {
    Stand stand;
    if (!m_jisRoman)
        return stand;
    if (code == '\\') {
        stand.code = '/';
        stand.mirrored = true;
        stand.advance = m_backslashAdvance;
    } else if (code == '~' && m_tildeStandIn) {
        stand.code = 0xFF5E;  // FULLWIDTH TILDE, drawn at half its width
        stand.halfWidth = true;
        stand.advance = m_tildeAdvance;
    }
    return stand;
}

bool CHostFont::LoadGlyph(std::uint32_t code, const Stand& stand) {
    FT_Face face = static_cast<FT_Face>(m_face);
    if (stand.code == 0)
        return FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0;
    if (!stand.halfWidth)
        return FT_Load_Char(face, stand.code, FT_LOAD_DEFAULT) == 0;
    // Squeezed to half its width, the full-width glyph's middle on the
    // half-width cell's middle.
    FT_Matrix squeeze = {0x8000, 0, 0, 0x10000};
    FT_Vector move = {0, 0};
    FT_Set_Transform(face, &squeeze, &move);
    const bool loaded = FT_Load_Char(face, stand.code, FT_LOAD_DEFAULT) == 0;
    FT_Set_Transform(face, nullptr, nullptr);
    return loaded;
}

int CHostFont::MeasureText(std::string_view sjis) {
    return DrawText(nullptr, 0, 0, 0, 0, 0, sjis, 0);
}

int CHostFont::DrawText(std::uint8_t* pixels, int pitch, int width, int height, int x, int y,
                        std::string_view sjis, std::uint32_t rgb) {
    FT_Face face = static_cast<FT_Face>(m_face);
    if (!face)
        return 0;
    const std::string utf8 = SjisToUtf8(sjis);
    int penX = x;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::uint32_t code = NextCodePoint(utf8, at);
        const Stand stand = StandIn(code);
        if (!LoadGlyph(code, stand))
            continue;
        if (m_bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&face->glyph->outline, 1 << 6);
        // The character's own advance: a stand-in keeps the cell it stands in.
        const int advance = stand.advance > 0 ? stand.advance : static_cast<int>(face->glyph->advance.x >> 6);
        if (pixels && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int bitmapWidth = static_cast<int>(bitmap.width);
            // A mirrored glyph lies as far from the cell's right edge as the
            // original from its left.
            const int left = stand.mirrored ? penX + advance - face->glyph->bitmap_left - bitmapWidth
                                            : penX + face->glyph->bitmap_left;
            const int top = y + m_ascender - face->glyph->bitmap_top;
            for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
                const int py = top + row;
                if (py < 0 || py >= height)
                    continue;
                for (int column = 0; column < bitmapWidth; ++column) {
                    const int px = left + column;
                    if (px < 0 || px >= width)
                        continue;
                    const int from = stand.mirrored ? bitmapWidth - 1 - column : column;
                    const unsigned coverage = bitmap.buffer[row * bitmap.pitch + from];
                    if (coverage)
                        Blend(pixels + static_cast<std::ptrdiff_t>(py) * pitch + px * 4, rgb, coverage);
                }
            }
        }
        penX += advance;
    }
    if (pixels && (m_underline || m_strikeOut)) {
        const int lines[2] = {m_underline ? y + m_ascender + 1 : -1,
                              m_strikeOut ? y + m_pixelHeight / 2 : -1};
        for (int line : lines) {
            if (line < 0 || line >= height)
                continue;
            for (int px = std::max(0, x); px < std::min(width, penX); ++px)
                Blend(pixels + static_cast<std::ptrdiff_t>(line) * pitch + px * 4, rgb, 255);
        }
    }
    return penX - x;
}

}  // namespace platform::text
