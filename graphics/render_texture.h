#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/engine_object.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// A texture to draw into, with optional anti-aliasing (a multisample target
// resolved into the texture when the render ends) and an own depth surface;
// read back into a surface. Made again with its parameters after a rebuild.
class CRenderTexture final : public CEngineObject<IRenderTexture, CRenderTexture> {
public:
    explicit CRenderTexture(CGraphEngine* engine) : CEngineObject(engine) {}

    bool Create(int width, int height, int levels, int formatKind, int multisampleKind,
                bool withDepth) override;
    void Destroy() override;
    bool IsCreated() override { return m_created; }
    bool BeginRender() override;
    bool EndRender() override;
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetMultisampleKind() const { return m_multisampleKind; }
    bool SetToStage(int stage) override;
    bool ClearStage(int stage) override;
    bool CopyToSurface(ISurface* surface) override;

    void OnIdle();
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    std::uint64_t GetMemoryUse() const { return m_estimate; }
    // The own depth surface (null without one), for tests of a rebuild.
    IDepthSurface* GetDepthSurface() const { return m_depth; }

private:
    friend class CEngineObject<IRenderTexture, CRenderTexture>;
    ~CRenderTexture() override;

    // What BeginRender changed, put back by EndRender.
    struct SavedState {
        platform::gpu::Viewport viewport;
        bool viewportSaved = false;
        platform::gpu::IGpuSurface* renderTarget = nullptr;  // borrowed
        platform::gpu::IGpuSurface* depth = nullptr;         // borrowed; without an own depth surface
        bool rendering = false;
    };

    void DropDeviceObjects();

    SavedState m_saved;
    std::unique_ptr<platform::gpu::IGpuTexture> m_texture;
    platform::gpu::IGpuSurface* m_level0 = nullptr;  // owned by the texture
    std::unique_ptr<platform::gpu::IGpuSurface> m_multisample;
    IDepthSurface* m_depth = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_levels = 0;
    int m_formatKind = 0;
    int m_multisampleKind = 0;
    bool m_withDepth = false;
    bool m_created = false;
    std::uint64_t m_estimate = 0;
    // CopyToSurface's read-back, kept for the next one.
    std::vector<std::uint8_t> m_readBack;
};

}  // namespace graphengine
