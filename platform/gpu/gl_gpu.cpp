/*
 * Answers capability questions about one window's OpenGL context, makes devices on it, and keeps a
 * mutex-guarded map from window handles to contexts. CreateGpuForWindow finds the context, wraps
 * it in an adapter, and the adapter passes the same pointer to each device it creates. Adapter and
 * map only borrow the context and never delete it.
 */
#include "platform/gpu/gl_gpu.h"

#include <map>
#include <mutex>

#include <epoxy/gl.h>

#include "platform/gpu/gl_device.h"
#include "platform/window/window.h"

namespace platform::gpu {
namespace {

class COpenGLGpu final : public IGpu {
public:
    COpenGLGpu(window::IGLContext* context, SampleProbe probe)
        : m_context(context), m_probe(std::move(probe)) {}

    bool GetDeviceCaps(DeviceCaps& caps) override {
        // The extension and limit queries below need a current context. On failure caps is left as
        // the caller passed it.
        if (!m_context->MakeCurrent())
            return false;
        // OpenGL 3.3 core runs every program the engine's shader models ask for.
        caps.vertexShaderModel = 30;
        caps.pixelShaderModel = 30;
        caps.hardwareTransform = true;
        caps.pureDevice = true;
        caps.anisotropicFilter = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                                 epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
        caps.maxAnisotropy = 1;
        if (caps.anisotropicFilter) {
            // Starts at 1 so that a query which writes nothing still reports 1, the same value as
            // without the extension.
            float most = 1.0f;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
            caps.maxAnisotropy = static_cast<int>(most);
        }
        return true;
    }

    bool CheckMultiSample(int samples) override {
        if (samples <= 0)
            return true;
        // A probe's answer is final: the context is neither made current nor asked.
        if (m_probe)
            return m_probe(samples);
        if (!m_context->MakeCurrent())
            return false;
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        return samples <= most;
    }

    bool CheckRenderTargetFormat(TextureFormat) override { return true; }
    bool IsWindowMinimised() override { return m_context->IsMinimised(); }

    std::unique_ptr<IGpuDevice> CreateDevice(VertexProcessing, const PresentParameters& parameters) override {
        auto device = std::make_unique<COpenGLDevice>(m_context, parameters);
        // On failure the half-made device is destroyed here, before the caller sees null.
        if (!device->Initialise())
            return nullptr;
        return device;
    }

private:
    window::IGLContext* m_context;
    SampleProbe m_probe;
};

std::mutex g_contextsLock;
// Built on first use, so registration works even during static initialisation. Hold g_contextsLock
// for the call and for as long as the returned map is used.
std::map<WindowHandle, window::IGLContext*>& Contexts() {
    static std::map<WindowHandle, window::IGLContext*> contexts;
    return contexts;
}

}  // namespace

std::unique_ptr<IGpu> CreateOpenGLGpu(window::IGLContext* context, SampleProbe probe) {
    if (context == nullptr)
        return nullptr;
    return std::make_unique<COpenGLGpu>(context, std::move(probe));
}

void RegisterWindowContext(WindowHandle window, window::IGLContext* context) {
    std::lock_guard lock(g_contextsLock);
    // Registering a window again replaces its earlier context.
    Contexts()[window] = context;
}

void UnregisterWindowContext(WindowHandle window) {
    std::lock_guard lock(g_contextsLock);
    Contexts().erase(window);
}

window::IGLContext* FindWindowContext(WindowHandle window) {
    // Windows of the window stand-in first; then contexts announced here.
    if (window::IGLContext* context = window::GetGLContext(window))
        return context;
    std::lock_guard lock(g_contextsLock);
    auto found = Contexts().find(window);
    return found != Contexts().end() ? found->second : nullptr;
}

std::unique_ptr<IGpu> CreateGpuForWindow(WindowHandle window) {
    return CreateOpenGLGpu(FindWindowContext(window));
}

}  // namespace platform::gpu
