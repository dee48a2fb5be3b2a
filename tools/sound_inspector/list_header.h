#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"

namespace dpsound {

class CListHeaderTab {
public:
    std::string m_caption = "None";
    bool m_shown = true;
};

// The caption strip over the channel list: captions in half-width cells of
// 8 pixels from the left margin on, the selected one pale on black, the
// others white on the strip's colour, the one under the cursor lighter.
class CListHeader {
public:
    void AddTab(const std::string& caption) {
        m_tabs.push_back({caption, true});
        m_drawnValid = false;
    }
    // The shown tab whose cells hold x + scroll (strictly inside) while y is
    // above the strip's bottom; −1 for none.
    int HitTest(int scroll, int x, int y) const;
    // Paints the strip unless it already shows this scroll, hovered caption
    // and selection; true when it painted.
    bool Draw(int scroll, bool inside, int cursorX, int cursorY);
    // The surface was made again: the next draw paints.
    void Forget() { m_drawnValid = false; }

    std::vector<CListHeaderTab> m_tabs;
    std::uint32_t m_background = 0xB4B4B4;
    std::uint32_t m_line = 0xFFFFFF;
    win32only::CDIBSurface m_surface;
    int m_textHeight = 16;
    int m_margin = 15;
    win32only::CFont m_font;
    int m_selected = 0;

private:
    // What the surface shows since the last paint.
    int m_drawnScroll = 0;
    int m_drawnHover = -1;
    int m_drawnSelected = 0;
    std::uint32_t m_drawnBackground = 0;
    bool m_drawnValid = false;
};

}  // namespace dpsound
