/*
 * Sets up EGL one step at a time and stops at the first failure, so an object may hold a display
 * or a surface yet no context. Each handle is stored as soon as it exists, and the destructor
 * releases by what was stored. IsValid and the other methods judge by m_context alone. Drawing
 * goes to the pbuffer as framebuffer 0, which ReadWindow copies back and turns upright.
 */
#include "testing/egl_test_context.h"

#include <algorithm>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace testsupport {

CEglTestContext::CEglTestContext(int width, int height) : m_width(width), m_height(height) {
    if (!epoxy_has_egl() || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return;
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return;
    m_display = display;
    // The colour sizes are minimums, and no depth or stencil bits are requested for the window.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // eglBindAPI has to come before eglCreateContext: EGL's default API is OpenGL ES, and the
    // bound API decides the kind of context made.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1 ||
        !eglBindAPI(EGL_OPENGL_API))
        return;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
        return;
    m_surface = surface;
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return;
    m_context = context;
    if (!MakeCurrent())
        m_context = nullptr;
}

CEglTestContext::~CEglTestContext() {
    if (m_display == nullptr)
        return;
    // EGL puts off destroying a context or surface that is still current, so both are released
    // from this thread first.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context != nullptr)
        eglDestroyContext(m_display, m_context);
    if (m_surface != nullptr)
        eglDestroySurface(m_display, m_surface);
}

bool CEglTestContext::MakeCurrent() {
    return m_context != nullptr && eglMakeCurrent(m_display, m_surface, m_surface, m_context);
}

void CEglTestContext::SwapBuffers() {
    // A pbuffer has no back buffer to exchange, so a swap is just counted, for tests to check, and
    // the queued commands are flushed.
    ++m_swapCount;
    glFlush();
}

void CEglTestContext::GetDrawableSize(int& width, int& height) {
    width = m_width;
    height = m_height;
}

bool CEglTestContext::SetSwapInterval(int interval) {
    return m_context != nullptr && eglSwapInterval(m_display, interval);
}

std::vector<std::uint8_t> CEglTestContext::ReadWindow() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * m_height * 4);
    if (!MakeCurrent())
        return {};
    // The caller's read framebuffer is put back after the copy; the pack alignment stays at 4. No
    // pixel pack buffer may be bound, or OpenGL would take the pointer as an offset into it.
    GLint readFbo = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    // OpenGL reads the bottom row first.
    std::vector<std::uint8_t> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    for (int y = 0; y < m_height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>((m_height - 1 - y) * row));
    return flipped;
}

}  // namespace testsupport
