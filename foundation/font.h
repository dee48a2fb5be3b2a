#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/surface_interface.h"
#include "platform/text/host_font.h"

namespace win32only {

// A fixed-pitch font for the developer tools' text (see
// platform/text/host_font.h). The owner fills the members, then calls Create.
class CFont {
public:
    CFont() = default;
    virtual ~CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Releases the font it holds and makes one of m_size pixels with the
    // face (its first 31 bytes), weight, underline and strike-out. False when
    // none can be made.
    bool Create();
    bool IsCreated() const { return m_font && m_font->IsOpen(); }
    // Draws Shift-JIS text at (x, y) on a 32-bit surface in `rgb`
    // (0xRRGGBB); returns its width in pixels, 0 without a font.
    int TextOut(ISurface& surface, int x, int y, std::string_view text, std::uint32_t rgb);
    int MeasureText(std::string_view text);

    std::unique_ptr<platform::text::CHostFont> m_font;
    int m_size = 12;
    std::string m_faceName;  // Shift-JIS, at most 31 bytes are used
    int m_weight = 400;
    bool m_underline = false;
    bool m_strikeOut = false;
};

}  // namespace win32only
