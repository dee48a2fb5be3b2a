/*
 * Lets a depth surface stand in for the device's current one for a while. Set remembers what was
 * bound before binding its own surface, and Reset puts that back. ReleaseDeviceObjects keeps the
 * recorded size and kind, from which RestoreDeviceObjects calls Create again.
 */
#include "graphics/depth_surface.h"

#include <bit>

#include "graphics/graph_engine.h"

namespace graphengine {

CDepthSurface::~CDepthSurface() {
    Destroy();
}

bool CDepthSurface::Create(int width, int height, int multisampleKind) {
    Destroy();
    const int samples = SamplesOfKind(multisampleKind);
    platform::gpu::IGpuDevice* device = m_engine->GetDevice();
    if (samples < 0 || width <= 0 || height <= 0 || device == nullptr)
        return false;
    m_surface = device->CreateDepthStencilSurface(width, height, samples);
    if (!m_surface)
        return false;
    m_width = width;
    m_height = height;
    m_multisampleKind = multisampleKind;
    m_created = true;
    // Each side is rounded up to a power of two, at two bytes a pixel: 640 × 480 counts as 1024 ×
    // 512 × 2 = 1048576 bytes, whatever the sample count.
    m_estimate = static_cast<std::uint64_t>(std::bit_ceil(static_cast<unsigned>(width))) *
                 std::bit_ceil(static_cast<unsigned>(height)) * 2;
    return true;
}

void CDepthSurface::Destroy() {
    // Must come before the surface is freed, or the device could still have it bound.
    Reset();
    m_surface.reset();
    m_created = false;
    m_width = m_height = m_multisampleKind = 0;
    m_estimate = 0;
}

bool CDepthSurface::Set() {
    platform::gpu::IGpuDevice* device = m_engine->GetDevice();
    // A second Set without a Reset fails; it would otherwise save this surface as the one to put
    // back.
    if (m_set || !m_surface || device == nullptr)
        return false;
    platform::gpu::IGpuSurface* saved = device->GetDepthStencilSurface();
    if (!device->SetDepthStencilSurface(m_surface.get()))
        return false;
    m_saved = saved;
    m_set = true;
    return true;
}

bool CDepthSurface::Reset() {
    if (!m_set)
        return true;
    platform::gpu::IGpuDevice* device = m_engine->GetDevice();
    const bool ok = device != nullptr && device->SetDepthStencilSurface(m_saved);
    m_saved = nullptr;
    m_set = false;
    return ok;
}

void CDepthSurface::OnIdle() {
    m_engine->GetDepthSurfaces().AddDropCandidate(this);
}

void CDepthSurface::ReleaseDeviceObjects() {
    // The surface bound before Set belongs to the old device: nothing to put
    // back after the rebuild.
    m_surface.reset();
    m_saved = nullptr;
    m_set = false;
}

bool CDepthSurface::RestoreDeviceObjects() {
    if (!m_created)
        return true;
    // The arguments go by value, so the Destroy inside Create cannot zero them first.
    return Create(m_width, m_height, m_multisampleKind);
}

}  // namespace graphengine
