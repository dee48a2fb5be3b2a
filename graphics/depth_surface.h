#pragma once

#include <cstdint>
#include <memory>

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/engine_object.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// A 16-bit depth surface that can be bound in place of the current one and
// put back; made again at its size after a device rebuild.
class CDepthSurface final : public CEngineObject<IDepthSurface, CDepthSurface> {
public:
    explicit CDepthSurface(CGraphEngine* engine) : CEngineObject(engine) {}

    bool Create(int width, int height, int multisampleKind) override;
    void Destroy() override;
    bool Set() override;
    bool Reset() override;

    void OnIdle();
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    std::uint64_t GetMemoryUse() const { return m_estimate; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    platform::gpu::IGpuSurface* GetSurface() const { return m_surface.get(); }

private:
    friend class CEngineObject<IDepthSurface, CDepthSurface>;
    ~CDepthSurface() override;

    std::unique_ptr<platform::gpu::IGpuSurface> m_surface;
    platform::gpu::IGpuSurface* m_saved = nullptr;  // bound before Set (borrowed)
    bool m_created = false;
    bool m_set = false;
    int m_width = 0;
    int m_height = 0;
    int m_multisampleKind = 0;
    std::uint64_t m_estimate = 0;
};

}  // namespace graphengine
