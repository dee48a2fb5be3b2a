#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"

namespace dpsound {

// The volume pane's text surface: lines 16 pixels apart from the margin on,
// shifted by the scroll positions.
class CVolumeView {
public:
    virtual ~CVolumeView() = default;
    // Paints unless the surface already shows these lines at these scroll
    // positions; true when it painted.
    bool Draw(const std::vector<std::string>& lines, int scrollX, int scrollY);
    // The surface was made again: the next draw paints.
    void Forget() { m_drawnValid = false; }

    win32only::CDIBSurface m_surface;
    win32only::CFont m_font;
    int m_margin = 0;
    std::uint32_t m_background = 0xFFFFFF;

private:
    std::vector<std::string> m_drawnLines;
    int m_drawnScrollX = 0;
    int m_drawnScrollY = 0;
    int m_drawnMargin = 0;
    std::uint32_t m_drawnBackground = 0;
    bool m_drawnValid = false;
};

}  // namespace dpsound
