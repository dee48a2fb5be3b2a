#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dib_surface.h"
#include "foundation/font.h"

namespace dpsound {

// The volume pane's text surface: lines 16 pixels apart from the margin on,
// shifted by the scroll positions.
class CVolumeView {
public:
    virtual ~CVolumeView() = default;
    void Draw(const std::vector<std::string>& lines, int scrollX, int scrollY);

    win32only::CDIBSurface m_surface;
    win32only::CFont m_font;
    int m_margin = 0;
    std::uint32_t m_background = 0xFFFFFF;
};

}  // namespace dpsound
