/*
 * Puts a clipped rectangle on the device and later brings back the one that was there. Apply saves
 * the device's viewport before it sets its own, and Restore undoes exactly one successful Apply,
 * so the two must come in pairs; the destructor closes a pair left open.
 */
#include "graphics/viewport.h"

#include <algorithm>

#include "graphics/graph_engine.h"

namespace graphengine {

CViewport::~CViewport() {
    if (m_applied)
        Restore();
}

void CViewport::Set(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, float minZ,
                    float maxZ) {
    m_rect = platform::gpu::Viewport{x, y, width, height, minZ, maxZ};
}

bool CViewport::Apply() {
    const auto screenWidth = static_cast<std::uint32_t>(std::max(m_engine->GetScreenWidth(), 0));
    const auto screenHeight = static_cast<std::uint32_t>(std::max(m_engine->GetScreenHeight(), 0));
    platform::gpu::IGpuDevice* device = m_engine->GetDevice();
    if (m_applied || m_rect.x >= screenWidth || m_rect.y >= screenHeight || device == nullptr)
        return false;
    platform::gpu::Viewport clipped = m_rect;
    // Here x is below the screen width, so the unsigned subtraction can't wrap: x 600 and width
    // 100 on a 640 screen give 40.
    clipped.width = std::min(clipped.width, screenWidth - clipped.x);
    clipped.height = std::min(clipped.height, screenHeight - clipped.y);
    if (!device->GetViewport(m_saved) || !device->SetViewport(clipped))
        return false;
    m_applied = true;
    return true;
}

bool CViewport::Restore() {
    if (!m_applied)
        return true;
    // Cleared before the device call, so a failed restore is not tried again.
    m_applied = false;
    platform::gpu::IGpuDevice* device = m_engine->GetDevice();
    return device != nullptr && device->SetViewport(m_saved);
}

void CViewport::OnIdle() {
    m_engine->GetViewports().AddDropCandidate(this);
}

}  // namespace graphengine
