#pragma once

#include <cstdint>

namespace platform::desktop {

// Draws a window's 32-bit client canvas (B, G, R, A bytes, rows top to
// bottom) 1:1 into the default framebuffer of the current OpenGL context,
// below the menu bar, through a texture it keeps while the size stays. The
// context's bindings, scissor and unpack state are left as found. Its
// objects die with the context.
class CCanvasPresenter {
public:
    // The window's context must be current. `readBack` (width x height, or
    // null) receives what the client rows hold afterwards. False when the
    // driver lacks a function this needs.
    bool Draw(int drawableHeight, int barHeight, const std::uint32_t* pixels, int width, int height,
              std::uint32_t* readBack);

private:
    unsigned m_texture = 0;
    unsigned m_framebuffer = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace platform::desktop
