#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "tools/sound_inspector/pane_drawing.h"

namespace dpsound {

// The channel list's line area: one text line per 16 pixels from the margin
// down; the selected line is a line of the screen, not a row.
class CListView {
public:
    // `clickY` and `cursorY` are below the caption strip; a press makes the
    // click line the selected one. Only what differs from the last drawing
    // is painted again (a changed line's changed characters, a line whose
    // highlight changed); the rectangle returned holds it (empty: the
    // surface already showed this).
    PaneRect Draw(const std::vector<std::string>& lines, bool buttonDown, int cursorY, int scroll);
    // The surface was made again: the next draw paints every line.
    void Forget();

    win32only::CDIBSurface m_surface;
    win32only::CFont m_font;
    int m_margin = 0;
    int m_selected = 0;
    int m_hover = -1;
    int m_clickY = 0;
    std::uint32_t m_background = 0xFFFFFF;
    std::uint32_t m_selection = 0xFFC8C8;
    std::uint32_t m_hoverColour = 0xFFE6E6;

private:
    std::uint32_t LineBackground(std::size_t line, int selected, int hover) const;
    // Paints line `i` again in its band: the whole band, or only the
    // characters in which `before` and `now` differ.
    PaneRect DrawLine(std::size_t i, const std::string* before, const std::string* now, bool whole,
                      std::uint32_t background, int scroll);

    // What the surface shows since the last paint.
    std::vector<std::string> m_drawnLines;
    int m_drawnSelected = 0;
    int m_drawnHover = 0;
    int m_drawnScroll = 0;
    int m_drawnMargin = 0;
    bool m_drawnValid = false;
};

}  // namespace dpsound
