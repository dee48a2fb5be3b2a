/*
 * Makes a host font from the owner's settings and draws text with it on 32-bit surfaces in two
 * ways. TextOut leaves the layout to the host font, while TextOutCells places each character on a
 * fixed grid and blends masks kept in m_glyphs. Both return 0 until Create has succeeded, and
 * Create must run again before a changed face, weight or style takes effect.
 */
#include "foundation/gui/font.h"

#include "foundation/text/path_functions.h"

namespace win32only {
namespace {

constexpr std::size_t kFaceBytes = 31;

// Steps by whole characters so that the cut does not split a double-byte one: after 30 single
// bytes a pair would end at byte 32, so 30 bytes are kept. A NUL also ends the name.
std::string FaceOf(const std::string& face) {
    std::size_t i = 0;
    while (i < face.size() && face[i] != '\0') {
        const std::size_t step = common::IsLeadByte(static_cast<unsigned char>(face[i])) ? 2 : 1;
        if (i + step > kFaceBytes)
            break;
        i += step;
    }
    return face.substr(0, i);
}

}  // namespace

bool CFont::Create() {
    m_font.reset();
    // The old font's masks must go with it, or its glyphs would be drawn in the new font's text.
    m_glyphs.Clear();
    platform::text::FontRequest request;
    request.face = FaceOf(m_faceName);
    request.pixelHeight = m_size;
    request.weight = m_weight;
    request.underline = m_underline;
    request.strikeOut = m_strikeOut;
    auto font = std::make_unique<platform::text::CHostFont>();
    if (!font->Open(request))
        return false;
    m_font = std::move(font);
    return true;
}

int CFont::TextOut(ISurface& surface, int x, int y, std::string_view text, std::uint32_t rgb) {
    if (!IsCreated() || surface.GetBitsPerPixel() != 32 || !surface.GetPixelAddress(0, 0))
        return 0;
    return m_font->DrawText(surface.GetPixelAddress(0, 0), surface.GetPitch(), surface.GetWidth(),
                            surface.GetHeight(), x, y, text, rgb);
}

int CFont::TextOutCells(ISurface& surface, int x, int y, std::string_view text, std::uint32_t rgb,
                        std::uint32_t background) {
    if (!IsCreated() || surface.GetBitsPerPixel() != 32 || !surface.GetPixelAddress(0, 0))
        return 0;
    const int cell = m_size / 2;
    const int rows = m_size;
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    const int pitch = surface.GetPitch();
    std::uint8_t* bits = surface.GetPixelAddress(0, 0);
    // The low byte comes first: 0x112233 becomes 0x33, 0x22, 0x11.
    const std::uint8_t fore[3] = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                  static_cast<std::uint8_t>(rgb >> 16)};
    const std::uint8_t back[3] = {static_cast<std::uint8_t>(background),
                                  static_cast<std::uint8_t>(background >> 8),
                                  static_cast<std::uint8_t>(background >> 16)};
    int at = x;
    for (std::size_t i = 0; i < text.size();) {
        const bool pair = common::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        const std::size_t length = pair ? 2 : 1;
        const CGlyphCache::Mask& mask = m_glyphs.Get(*m_font, text.substr(i, length), cell, rows);
        for (int my = 0; my < mask.height; ++my) {
            const int py = y + my;
            if (py < 0 || py >= height)
                continue;
            for (int mx = 0; mx < mask.width; ++mx) {
                const int px = at + mx;
                if (px < 0 || px >= width)
                    continue;
                std::uint8_t* p =
                    bits + static_cast<std::ptrdiff_t>(py) * pitch + static_cast<std::ptrdiff_t>(px) * 4;
                const int a = mask.coverage[static_cast<std::size_t>(my) * mask.width + mx];
                // Pixel order blue, green, red, as the colours' bytes from the low one.
                for (int c = 0; c < 3; ++c) {
                    const int b = back[c];
                    const int f = fore[c];
                    // Coverage 0 leaves exactly the background, as 127 / 255 is 0. From 0 towards
                    // 200 at coverage 128 the sum is (25600 + 127) / 255 = 100.
                    p[c] = static_cast<std::uint8_t>(b + ((f - b) * a + 127) / 255);
                }
            }
        }
        // The step depends on the byte count, not on the glyph's own width: at m_size 12 a single
        // byte moves 6 pixels and a pair 12.
        at += cell * static_cast<int>(length);
        i += length;
    }
    // Cells clipped off the surface count as well.
    return at - x;
}

int CFont::MeasureText(std::string_view text) {
    return IsCreated() ? m_font->MeasureText(text) : 0;
}

}  // namespace win32only
