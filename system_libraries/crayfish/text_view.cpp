/*
 * Draws the visible part of the log on an off-screen surface and copies the finished picture to
 * the window. CreateFont and Resize have to come before lines can be drawn; with no list or no
 * surface, Paint only whitens the client area.
 */
#include "system_libraries/crayfish/text_view.h"

#include <string_view>
#include <vector>

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "system_libraries/crayfish/log_list.h"

namespace crayfish {

bool CTextView::CreateFont() {
    m_font.m_faceName = common::SJ("ＭＳ ゴシック");
    m_font.m_size = kLineHeight;
    m_font.m_weight = 400;
    return m_font.Create();
}

// The old surface is dropped first. A side of 0 leaves none, and Paint then takes its plain white
// branch.
void CTextView::Resize(platform::WindowHandle window, int width, int height) {
    m_surface.Destroy();
    if (width > 0 && height > 0)
        m_surface.Create(window, width, height);
}

void CTextView::Release() {
    m_surface.Destroy();
    m_font.m_font.reset();
}

void CTextView::Paint(platform::WindowHandle window, const CLogList* list, int column, int line) {
    if (!list || !m_surface.IsCreated()) {
        platform::window::Rect client;
        platform::window::GetClientRect(window, client);
        if (client.Width() > 0 && client.Height() > 0) {
            const std::vector<std::uint32_t> white(static_cast<std::size_t>(client.Width()) * client.Height(),
                                                   0xFFFFFFFFu);
            platform::window::CopyToWindowCanvas(window, reinterpret_cast<const std::uint8_t*>(white.data()),
                                                 client.Width() * 4, client.Width(), client.Height(), 0, 0);
        }
        return;
    }
    const int width = m_surface.GetWidth();
    const int height = m_surface.GetHeight();
    m_surface.FillColor(255, 255, 255);
    // One row more than fits, for the partly visible line at the bottom: a height of 470 gives 29
    // + 1 rows, the last starting at y = 464.
    const int rows = height / kLineHeight + 1;
    for (int row = 0; row < rows && line + row < list->GetCount(); ++row) {
        if (line + row < 0)
            continue;
        const std::string& text = list->GetLine(line + row).m_text;
        const int y = row * kLineHeight;
        // Scrolling moves the start to the left: column 3 gives 4 - 24 = -20, so the first two
        // half-width characters end at -12 and -4 and are not drawn.
        int x = kMargin - kCharWidth * column;
        for (std::size_t i = 0; i < text.size() && x < width;) {
            const auto c = static_cast<unsigned char>(text[i]);
            // A lead byte that ends the line has no partner and is handled as a single byte 8
            // pixels wide.
            const bool two = common::IsLeadByte(c) && i + 1 < text.size();
            const std::size_t bytes = two ? 2 : 1;
            const int advance = two ? kLineHeight : kCharWidth;
            // Characters wholly left of the surface draw nothing.
            if (x + advance > 0)
                m_font.TextOut(m_surface, x, y, std::string_view(text).substr(i, bytes), 0x000000);
            x += advance;
            i += bytes;
        }
    }
    // Done after the text, because characters scrolled to the left run into the margin; this turns
    // it white again.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m_surface.GetPixelAddress(0, y));
        for (int x = 0; x < kMargin && x < width; ++x)
            row[x] = 0xFFFFFFFFu;
    }
    platform::window::CopyToWindowCanvas(window, m_surface.GetPixelAddress(0, 0), m_surface.GetPitch(), width,
                                         height, 0, 0);
}

}  // namespace crayfish
