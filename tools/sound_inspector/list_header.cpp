/*
 * Lays out and paints the captions of the strip. HitTest and Draw walk the shown tabs with the
 * same widths, so the hovered caption is the one drawn under the cursor. Draw remembers what it
 * painted and skips the work when nothing it compares has changed.
 */
#include "tools/sound_inspector/list_header.h"

#include "tools/sound_inspector/pane_drawing.h"

namespace dpsound {

namespace {
constexpr int kStripHeight = 24;
constexpr std::uint32_t kSelectedBackground = 0xF0F0F0;
constexpr std::uint32_t kHoverBackground = 0xDCDCDC;
}  // namespace

int CListHeader::HitTest(int scroll, int x, int y) const {
    const int cell = kFontSize / 2;
    int left = m_margin;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
        if (!m_tabs[i].m_shown)
            continue;
        const int width = cell * static_cast<int>(m_tabs[i].m_caption.size());
        // Widths count bytes, so a two-byte character takes two cells. With margin 15 and 8-pixel
        // cells, a first caption of 4 bytes spans 15 to 47 and is hit from 16 to 46; a shared edge
        // belongs to neither neighbour.
        if (y < kStripHeight && left < x + scroll && x + scroll < left + width)
            return i;
        left += width;
    }
    return -1;
}

bool CListHeader::Draw(int scroll, bool inside, int cursorX, int cursorY) {
    if (!m_surface.IsCreated())
        return false;
    const int hover = inside ? HitTest(scroll, cursorX, cursorY) : -1;
    // Captions, shown flags, margin and line colour are not compared: after changing them
    // directly, call Forget.
    if (m_drawnValid && scroll == m_drawnScroll && hover == m_drawnHover && m_selected == m_drawnSelected &&
        m_background == m_drawnBackground)
        return false;
    FillPaneRect(m_surface, 0, 0, m_surface.GetWidth(), m_surface.GetHeight(), m_background);
    const int cell = kFontSize / 2;
    const int top = (m_surface.GetHeight() - m_textHeight) / 2;
    int left = m_margin;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
        if (!m_tabs[i].m_shown)
            continue;
        const std::string& caption = m_tabs[i].m_caption;
        const int width = cell * static_cast<int>(caption.size());
        std::uint32_t background = i == m_selected ? kSelectedBackground : m_background;
        const std::uint32_t text = i == m_selected ? 0x000000 : 0xFFFFFF;
        // Hover replaces only the background, so a selected caption keeps its black text.
        if (i == hover)
            background = kHoverBackground;
        m_font.TextOutCells(m_surface, left - scroll, top, caption, text, background);
        left += width;
    }
    FillPaneRect(m_surface, 0, m_surface.GetHeight() - 1, m_surface.GetWidth(), 1, m_line);
    m_drawnScroll = scroll;
    m_drawnHover = hover;
    m_drawnSelected = m_selected;
    m_drawnBackground = m_background;
    m_drawnValid = true;
    return true;
}

}  // namespace dpsound
