/*
 * Paints the volume pane's lines and skips the work while nothing that shapes the picture has
 * changed.
 */
#include "tools/sound_inspector/volume_view.h"

#include "tools/sound_inspector/pane_drawing.h"

namespace dpsound {

bool CVolumeView::Draw(const std::vector<std::string>& lines, int scrollX, int scrollY) {
    if (!m_surface.IsCreated())
        return false;
    // Without m_drawnValid the saved copies say nothing about what the surface shows.
    if (m_drawnValid && lines == m_drawnLines && scrollX == m_drawnScrollX && scrollY == m_drawnScrollY &&
        m_margin == m_drawnMargin && m_background == m_drawnBackground)
        return false;
    FillPaneRect(m_surface, 0, 0, m_surface.GetWidth(), m_surface.GetHeight(), m_background);
    // scrollY counts lines and scrollX pixels: a scrollY of 2 lifts the text by two font heights.
    int y = m_margin - scrollY * kFontSize;
    for (const std::string& line : lines) {
        m_font.TextOutCells(m_surface, m_margin - scrollX, y, line, 0x000000, m_background);
        y += kFontSize;
    }
    m_drawnLines = lines;
    m_drawnScrollX = scrollX;
    m_drawnScrollY = scrollY;
    m_drawnMargin = m_margin;
    m_drawnBackground = m_background;
    m_drawnValid = true;
    return true;
}

}  // namespace dpsound
