/*
 * Creates a texture the device can draw into, switches the device to it and back, and copies its
 * pixels out to a surface. Create builds the device objects and then records its parameters, which
 * stay when only the objects are dropped, so that RestoreDeviceObjects can build them again.
 * BeginRender keeps the device's earlier state in m_saved and EndRender puts it back, resolving a
 * multisample target into the texture on the way. SetToStage and CopyToSurface use the texture, so
 * a multisampled picture reaches them only after EndRender.
 */
#include "graphics/render_texture.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/contracts/surface_interface.h"
#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"
#include "graphics/texture.h"

namespace graphengine {

using platform::gpu::IGpuDevice;
using platform::gpu::TextureFormat;

namespace {

// Format kinds 1 to 4 and their bytes a pixel; false for another kind.
bool FormatOfKind(int kind, TextureFormat& format, int& bytesPerPixel) {
    switch (kind) {
        case 1:
            format = TextureFormat::kA8R8G8B8;
            bytesPerPixel = 4;
            return true;
        case 2:
            format = TextureFormat::kA16B16G16R16F;
            bytesPerPixel = 8;
            return true;
        case 3:
            format = TextureFormat::kG16R16F;
            bytesPerPixel = 4;
            return true;
        case 4:
            format = TextureFormat::kR32F;
            bytesPerPixel = 4;
            return true;
        default:
            return false;
    }
}

}  // namespace

CRenderTexture::~CRenderTexture() {
    Destroy();
}

// The parameters are recorded only at the end: a Create that fails on the way leaves m_created
// false, and RestoreDeviceObjects then has nothing to rebuild.
bool CRenderTexture::Create(int width, int height, int levels, int formatKind, int multisampleKind,
                            bool withDepth) {
    Destroy();
    TextureFormat format;
    int bytesPerPixel = 0;
    const int samples = SamplesOfKind(multisampleKind);
    IGpuDevice* device = m_engine->GetDevice();
    if (!FormatOfKind(formatKind, format, bytesPerPixel) || samples < 0 || device == nullptr || width <= 0 ||
        height <= 0 || levels < 0)
        return false;
    // With 0 samples there is no separate target and BeginRender draws straight into level 0.
    if (samples > 0) {
        m_multisample = device->CreateRenderTarget(width, height, format, samples);
        if (!m_multisample)
            return false;
    }
    m_texture = device->CreateTexture(width, height, levels, format, true, false);
    if (!m_texture)
        return false;
    m_level0 = m_texture->GetSurfaceLevel0();
    if (m_level0 == nullptr)
        return false;
    if (withDepth) {
        m_depth = m_engine->CreateDepthSurface();
        // Takes the same multisample kind as the colour target, because the two are bound together
        // and their sample counts must match.
        if (m_depth == nullptr || !m_depth->Create(width, height, multisampleKind))
            return false;
    }
    m_width = width;
    m_height = height;
    m_levels = levels;
    m_formatKind = formatKind;
    m_multisampleKind = multisampleKind;
    m_withDepth = withDepth;
    m_created = true;
    // Each side is rounded up to a power of two: 640 × 480 at 4 bytes a pixel counts as 1024 × 512
    // × 4 = 2097152 bytes. Multisampling multiplies this by a flat 4, whatever the sample count;
    // mip levels and the depth surface are not counted.
    m_estimate = static_cast<std::uint64_t>(std::bit_ceil(static_cast<unsigned>(width))) *
                 std::bit_ceil(static_cast<unsigned>(height)) * static_cast<unsigned>(bytesPerPixel);
    if (samples > 0)
        m_estimate *= 4;
    return true;
}

// Frees the device objects but keeps the parameters and m_created, which is what separates a
// release before a rebuild from Destroy.
void CRenderTexture::DropDeviceObjects() {
    // An open render is ended first, while the depth surface, the multisample target and level 0
    // that EndRender works on still exist.
    if (m_saved.rendering)
        EndRender();
    if (m_depth != nullptr) {
        m_depth->Release();
        m_depth = nullptr;
    }
    m_multisample.reset();
    m_level0 = nullptr;
    if (m_texture) {
        // The state cache must drop its pointer before the texture is freed, or it would go on
        // comparing against a dead one.
        m_engine->GetStateCache().Forget(m_texture.get());
        m_texture.reset();
    }
}

void CRenderTexture::Destroy() {
    DropDeviceObjects();
    m_width = m_height = m_levels = m_formatKind = m_multisampleKind = 0;
    m_withDepth = m_created = false;
    m_estimate = 0;
    m_readBack = {};
}

bool CRenderTexture::BeginRender() {
    IGpuDevice* device = m_engine->GetDevice();
    platform::gpu::IGpuSurface* target = m_multisample ? m_multisample.get() : m_level0;
    // A second BeginRender before EndRender is refused, since it would overwrite the saved state
    // with this texture's own target.
    if (m_saved.rendering || m_saved.viewportSaved || device == nullptr || target == nullptr)
        return false;
    // Collected in a local and copied to m_saved only on success, so after a failed BeginRender
    // EndRender does nothing.
    SavedState saved;
    saved.renderTarget = device->GetRenderTarget();
    if (!device->GetViewport(saved.viewport))
        return false;
    saved.viewportSaved = true;
    if (!device->SetRenderTarget(target))
        return false;
    if (m_depth != nullptr) {
        if (!m_depth->Set()) {
            // The target has already been switched here, so it is put back before the viewport.
            device->SetRenderTarget(saved.renderTarget);
            device->SetViewport(saved.viewport);
            return false;
        }
    } else {
        // No depth of its own: depth is off for the render.
        saved.depth = device->GetDepthStencilSurface();
        device->SetDepthStencilSurface(nullptr);
    }
    saved.rendering = true;
    m_saved = saved;
    return true;
}

bool CRenderTexture::EndRender() {
    if (!m_saved.rendering)
        return false;
    SavedState saved = m_saved;
    // Cleared before the device calls: the render counts as ended even when one of them fails, and
    // a second EndRender answers false.
    m_saved = SavedState{};
    IGpuDevice* device = m_engine->GetDevice();
    if (device == nullptr)
        return false;
    // In this and the next steps the call stands to the left of "&& ok", so each one runs even
    // after an earlier failure and as much state as possible is put back.
    bool ok = m_depth != nullptr ? m_depth->Reset() : device->SetDepthStencilSurface(saved.depth);
    ok = device->SetRenderTarget(saved.renderTarget) && ok;
    // Resolved only once the multisample target is no longer the device's render target.
    if (m_multisample)
        ok = device->StretchRect(m_multisample.get(), m_level0) && ok;
    // Set last, so that the change of target cannot disturb the restored viewport.
    ok = device->SetViewport(saved.viewport) && ok;
    return ok;
}

bool CRenderTexture::SetToStage(int stage) {
    return m_texture && m_engine->GetStateCache().SetTexture(stage, m_texture.get());
}

// Empties the stage whichever texture it holds, not just this one; a stage that is already empty
// counts as success without a further call.
bool CRenderTexture::ClearStage(int stage) {
    auto& cache = m_engine->GetStateCache();
    return cache.GetTexture(stage) == nullptr || cache.SetTexture(stage, nullptr);
}

bool CRenderTexture::CopyToSurface(ISurface* surface) {
    IGpuDevice* device = m_engine->GetDevice();
    if (surface == nullptr || m_level0 == nullptr || device == nullptr || surface->GetWidth() != m_width ||
        surface->GetHeight() != m_height)
        return false;
    // Three colour bytes land on each pixel: a surface of fewer than 24 bits
    // a pixel would be written past its rows.
    const int bytesPerPixel = surface->GetBitsPerPixel() / 8;
    // Kinds 3 and 4 also take 4 bytes a pixel, but those are floats and not colour bytes, so only
    // kind 1 can be copied.
    if (bytesPerPixel < 3 || m_formatKind != 1)
        return false;
    // The buffer stays for the next read-back: a fresh one of a screen's
    // size costs a page fault every few kilobytes.
    std::vector<std::uint8_t>& pixels = m_readBack;
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    // The loops below step through tightly packed rows of 4 bytes a pixel; a buffer of another
    // size would make them read wrong rows or past its end.
    if (!device->ReadSurface(m_level0, pixels) ||
        pixels.size() != rowBytes * static_cast<std::size_t>(m_height))
        return false;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* in = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* out = surface->GetPixelAddress(0, y);
        if (bytesPerPixel == 4) {
            // Whole pixels, the alpha byte taken from the surface: one pass the
            // compiler can widen.
            constexpr auto kColour =
                std::bit_cast<std::uint32_t>(std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0});
            for (std::size_t x = 0; x < rowBytes; x += 4) {
                std::uint32_t colour, kept;
                std::memcpy(&colour, in + x, 4);
                std::memcpy(&kept, out + x, 4);
                // Input bytes 10 20 30 40 over surface bytes 1 2 3 99 give 10 20 30 99. The mask
                // is built from bytes in memory order, so it spares the fourth byte on either byte
                // order.
                const std::uint32_t merged = (colour & kColour) | (kept & ~kColour);
                std::memcpy(out + x, &merged, 4);
            }
        } else {
            // Input advances 4 bytes and output bytesPerPixel, so the input's alpha byte is
            // skipped.
            for (int x = 0; x < m_width; ++x, in += 4, out += bytesPerPixel)
                std::memcpy(out, in, 3);
        }
    }
    return true;
}

// Only enters this object as a drop candidate in the engine's list; nothing is freed here.
void CRenderTexture::OnIdle() {
    m_engine->GetRenderTextures().AddDropCandidate(this);
}

void CRenderTexture::ReleaseDeviceObjects() {
    DropDeviceObjects();
}

bool CRenderTexture::RestoreDeviceObjects() {
    if (!m_created)
        return true;
    // Create takes its arguments by value, so they survive the Destroy at its start, which zeroes
    // these members.
    return Create(m_width, m_height, m_levels, m_formatKind, m_multisampleKind, m_withDepth);
}

}  // namespace graphengine
