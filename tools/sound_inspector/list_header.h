#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dib_surface.h"
#include "foundation/font.h"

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
    void AddTab(const std::string& caption) { m_tabs.push_back({caption, true}); }
    // The shown tab whose cells hold x + scroll (strictly inside) while y is
    // above the strip's bottom; −1 for none.
    int HitTest(int scroll, int x, int y) const;
    void Draw(int scroll, bool inside, int cursorX, int cursorY);

    std::vector<CListHeaderTab> m_tabs;
    std::uint32_t m_background = 0xB4B4B4;
    std::uint32_t m_line = 0xFFFFFF;
    win32only::CDIBSurface m_surface;
    int m_textHeight = 16;
    int m_margin = 15;
    win32only::CFont m_font;
    int m_selected = 0;
};

}  // namespace dpsound
