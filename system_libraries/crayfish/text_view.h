#pragma once

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "platform/handles.h"

namespace crayfish {

class CLogList;

// The log window's drawing: a 32-bit surface of the client size, a 16-pixel
// fixed-pitch font and a 4-pixel left margin. A half-width character takes
// 8 pixels, a full-width one 16, a line 16.
class CTextView {
public:
    static constexpr int kCharWidth = 8;
    static constexpr int kLineHeight = 16;
    static constexpr int kMargin = 4;

    CTextView() = default;
    virtual ~CTextView() = default;

    // Makes the font; false when none can be made.
    bool CreateFont();
    // Remakes the surface at the client size.
    void Resize(platform::WindowHandle window, int width, int height);
    // Paints the lines from `line` on, shifted left by `column` columns, and
    // copies the surface to the window.
    void Paint(platform::WindowHandle window, const CLogList* list, int column, int line);
    void Release();

    win32only::CDIBSurface m_surface;
    win32only::CFont m_font;
};

}  // namespace crayfish
