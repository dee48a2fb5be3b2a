#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/gl_context.h"

namespace testsupport {

// A window's OpenGL context without a window, for tests of the GPU
// stand-in: an OpenGL 3.3 core context on an EGL pbuffer of the given size
// (Mesa's surfaceless platform, so no display is needed). The pbuffer is the
// "window": Present lands there and ReadWindow reads it back.
class CEglTestContext final : public platform::window::IGLContext {
public:
    CEglTestContext(int width, int height);
    ~CEglTestContext();
    CEglTestContext(const CEglTestContext&) = delete;
    CEglTestContext& operator=(const CEglTestContext&) = delete;

    // False when no context could be made (tests then skip).
    bool IsValid() const { return m_context != nullptr; }

    bool MakeCurrent() override;
    void SwapBuffers() override;
    void GetDrawableSize(int& width, int& height) override;
    int MenuBarHeight() override { return m_menuBarHeight; }
    bool SetSwapInterval(int interval) override;
    bool IsMinimised() override { return m_minimised; }

    // The pbuffer's pixels as bytes blue, green, red, alpha, top row first.
    std::vector<std::uint8_t> ReadWindow();

    int m_menuBarHeight = 0;
    bool m_minimised = false;
    int m_swapCount = 0;

private:
    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    int m_width, m_height;
};

}  // namespace testsupport
