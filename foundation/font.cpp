/*
 * Opens a host font from the settings in the public members, then draws and measures text through
 * it. A changed setting takes effect only at the next Create.
 */
#include "foundation/font.h"

#include "foundation/path_functions.h"

namespace win32only {
namespace {

constexpr std::size_t kFaceBytes = 31;

std::string FaceOf(const std::string& face) {
    std::size_t i = 0;
    while (i < face.size() && face[i] != '\0') {
        const std::size_t step = common::IsLeadByte(static_cast<unsigned char>(face[i])) ? 2 : 1;
        // Stops before a character that would not fit whole: after 30 single bytes a double-byte
        // one would need 32, so the face ends at 30.
        if (i + step > kFaceBytes)
            break;
        i += step;
    }
    return face.substr(0, i);
}

}  // namespace

bool CFont::Create() {
    // The old font goes first, so a failed Create leaves no font, and drawing and measuring then
    // return 0.
    m_font.reset();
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

int CFont::MeasureText(std::string_view text) {
    return IsCreated() ? m_font->MeasureText(text) : 0;
}

}  // namespace win32only
