#pragma once

// The OpenGL context of one window, as the GPU stand-in sees it. The window
// stand-in makes it (a core 3.3 context, double-buffered, no depth buffer of
// its own: the device draws into the default framebuffer while it needs no
// depth there, else into framebuffers it owns that it blits into the default
// one). Window thread only. The context lives as long as its
// window; the GPU stand-in never owns it.
namespace platform::window {

class IGLContext {
public:
    // Makes the context current on the calling thread. False when the window
    // or its context is gone.
    virtual bool MakeCurrent() = 0;
    // Shows the default framebuffer's back buffer.
    virtual void SwapBuffers() = 0;
    // The default framebuffer's size in pixels (the client area, without any
    // menu bar the window stand-in draws over its top: see MenuBarHeight).
    virtual void GetDrawableSize(int& width, int& height) = 0;
    // Height in pixels of the menu bar drawn at the top of the drawable, 0
    // when there is none. The device presents below it.
    virtual int MenuBarHeight() = 0;
    // 0 presents at once, 1 waits for the vertical blank. False when the
    // driver refuses.
    virtual bool SetSwapInterval(int interval) = 0;
    // True while the window is minimised (nothing can be shown).
    virtual bool IsMinimised() = 0;

protected:
    ~IGLContext() = default;
};

}  // namespace platform::window
