/*
 * Declares a viewport whose wanted rectangle and saved device rectangle are kept apart. Set
 * changes the wanted one alone, so an applied viewport shows a new rectangle after the next
 * Restore and Apply, and the getters return the unclipped values.
 */
#pragma once

#include <cstdint>

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/engine_object.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// A viewport rectangle that can be applied (clipped to the screen, saving
// the device's viewport) and restored. It holds no device object.
class CViewport final : public CEngineObject<IViewport, CViewport> {
public:
    explicit CViewport(CGraphEngine* engine) : CEngineObject(engine) {}

    bool Apply() override;
    bool Restore() override;
    std::uint32_t GetX() override { return m_rect.x; }
    std::uint32_t GetY() override { return m_rect.y; }
    std::uint32_t GetWidth() override { return m_rect.width; }
    std::uint32_t GetHeight() override { return m_rect.height; }
    float GetMinZ() override { return m_rect.minZ; }
    float GetMaxZ() override { return m_rect.maxZ; }
    void Set(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, float minZ,
             float maxZ) override;

    void OnIdle();
    void ReleaseDeviceObjects() {}
    bool RestoreDeviceObjects() { return true; }
    std::uint64_t GetMemoryUse() const { return 0; }

private:
    friend class CEngineObject<IViewport, CViewport>;
    ~CViewport() override;

    platform::gpu::Viewport m_rect{0, 0, 0, 0, 0.0f, 0.0f};
    // Holds a usable value while m_applied is true; Apply fills it from the device.
    platform::gpu::Viewport m_saved;
    // True between a successful Apply and the next Restore; a second Apply in that time fails,
    // which keeps m_saved from being overwritten with the object's own rectangle.
    bool m_applied = false;
};

}  // namespace graphengine
