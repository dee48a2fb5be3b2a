#include "tools/sound_inspector/list_view.h"

#include "tools/sound_inspector/pane_drawing.h"

namespace dpsound {

void CListView::Draw(const std::vector<std::string>& lines, bool buttonDown, int cursorY, int scroll) {
    if (!m_surface.IsCreated())
        return;
    // Divided unsigned: a point above the first line's top marks no line.
    const std::uint32_t clickLine = static_cast<std::uint32_t>(m_clickY - m_margin) / kFontSize;
    const std::uint32_t hoverLine = static_cast<std::uint32_t>(cursorY - m_margin) / kFontSize;
    m_hover = static_cast<int>(hoverLine);
    if (buttonDown && clickLine < lines.size())
        m_selected = static_cast<int>(clickLine);
    // The surface already shows these lines with this selection, hover and
    // offset: nothing to paint again.
    if (m_drawnValid && lines == m_drawnLines && m_selected == m_drawnSelected && m_hover == m_drawnHover &&
        scroll == m_drawnScroll && m_margin == m_drawnMargin)
        return;
    FillPaneRect(m_surface, 0, 0, m_surface.GetWidth(), m_surface.GetHeight(), m_background);
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
        std::uint32_t background = m_background;
        if (static_cast<int>(i) == m_selected)
            background = m_selection;
        if (i == hoverLine)
            background = m_hoverColour;
        m_font.TextOutCells(m_surface, m_margin - scroll, m_margin + kFontSize * static_cast<int>(i),
                            lines[i], 0x000000, background);
    }
    m_drawnLines = lines;
    m_drawnSelected = m_selected;
    m_drawnHover = m_hover;
    m_drawnScroll = scroll;
    m_drawnMargin = m_margin;
    m_drawnValid = true;
}

void CListView::Forget() {
    m_drawnValid = false;
    m_drawnLines.clear();
}

}  // namespace dpsound
