#pragma once

#include <functional>
#include <memory>

#include "platform/gpu/gpu_device.h"
#include "platform/handles.h"
#include "platform/host/gl_context.h"

// The OpenGL 3.3 core implementation of the GPU stand-in (libepoxy). The
// window stand-in owns the context; the device draws into framebuffers of its
// own and Present blits the back buffer, flipped, into the window.
namespace platform::gpu {

// Answers whether a back buffer with this many samples can be made. The
// default asks the context (GL_MAX_SAMPLES); tests replace it.
using SampleProbe = std::function<bool(int samples)>;

// The adapter of one window's context. The context must outlive the adapter
// and every device made from it.
std::unique_ptr<IGpu> CreateOpenGLGpu(window::IGLContext* context, SampleProbe probe = {});

// A component holding only a window handle (the graphics engine) reaches the
// window's context through the window stand-in (window/window.h), or through
// a context announced here (contexts made without a window, as in tests). A
// registered context stays until it is unregistered.
void RegisterWindowContext(WindowHandle window, window::IGLContext* context);
void UnregisterWindowContext(WindowHandle window);
window::IGLContext* FindWindowContext(WindowHandle window);

// The adapter for a registered window; null when the window has no context.
std::unique_ptr<IGpu> CreateGpuForWindow(WindowHandle window);

}  // namespace platform::gpu
