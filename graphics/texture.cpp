#include "graphics/texture.h"

#include <algorithm>

#include "foundation/surface_interface.h"
#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"
#include "graphics/texture_upload.h"

namespace graphengine {

using platform::gpu::IGpuDevice;
using platform::gpu::Rect;
using platform::gpu::TextureFormat;

CTexture::~CTexture() {
    Destroy();
}

bool CTexture::MakeDeviceTexture(int width, int height, bool hasColour, bool hasAlpha, bool mipmap) {
    IGpuDevice* device = m_engine->GetDevice();
    const int textureWidth = NextPowerOfTwo(width);
    const int textureHeight = NextPowerOfTwo(height);
    if (device == nullptr || width <= 0 || height <= 0 || textureWidth == 0 || textureHeight == 0)
        return false;
    // A full chain follows level 0 by itself, unless the levels are coloured
    // by hand.
    const bool autoMipmap = mipmap && !m_engine->GetMipmapColouring();
    m_texture = device->CreateTexture(textureWidth, textureHeight, mipmap ? 0 : 1, TextureFormat::kA8R8G8B8,
                                      false, autoMipmap);
    if (!m_texture)
        return false;
    m_textureWidth = textureWidth;
    m_textureHeight = textureHeight;
    m_width = width;
    m_height = height;
    m_hasColour = hasColour;
    m_hasAlpha = hasAlpha;
    m_mipmapped = mipmap;
    m_created = true;
    m_estimate = static_cast<std::uint64_t>(textureWidth) * static_cast<std::uint64_t>(textureHeight) * 4;
    if (mipmap)
        m_estimate += m_estimate / 2;
    return true;
}

bool CTexture::CreateFromSurface(ISurface* surface, bool mipmap) {
    Destroy();
    if (surface == nullptr || !MakeDeviceTexture(surface->GetWidth(), surface->GetHeight(),
                                                 surface->HasColour(), surface->HasAlpha(), mipmap))
        return false;
    surface->AddRef();
    m_surface = surface;
    int pitch = 0;
    std::uint8_t* level0 = m_texture->Lock(0, nullptr, pitch);
    if (level0 == nullptr)
        return false;  // nothing was bound: a lock that fails uploads nothing
    const bool uploaded = UploadSurfacePixels(*surface, level0, pitch, m_textureWidth, m_textureHeight,
                                              TextureUploadMode::kReplicateEdges);
    const bool ok = m_texture->Unlock(0) && uploaded && ColourLevels();
    if (!ok)
        return false;
    m_marginCleared = false;
    return true;
}

bool CTexture::Refresh() {
    if (!m_texture || m_surface == nullptr)
        return true;
    int pitch = 0;
    std::uint8_t* pixels = nullptr;
    TextureUploadMode mode = TextureUploadMode::kImageOnly;
    if (!m_marginCleared) {
        pixels = m_texture->Lock(0, nullptr, pitch);
        mode = TextureUploadMode::kZeroMargin;
    } else {
        const Rect image{0, 0, m_width, m_height};
        pixels = m_texture->Lock(0, &image, pitch);
    }
    if (pixels == nullptr)
        return false;
    const bool uploaded =
        UploadSurfacePixels(*m_surface, pixels, pitch, m_textureWidth, m_textureHeight, mode);
    if (!m_texture->Unlock(0) || !uploaded)
        return false;
    m_marginCleared = true;
    return ColourLevels();
}

bool CTexture::ColourLevels() {
    if (!m_mipmapped || !m_engine->GetMipmapColouring())
        return true;
    const int levels = m_texture->GetLevelCount();
    for (int level = 0; level < levels; ++level) {
        int pitch = 0;
        std::uint8_t* pixels = m_texture->Lock(level, nullptr, pitch);
        if (pixels == nullptr)
            return false;
        const int width = std::max(1, m_textureWidth >> level);
        const int height = std::max(1, m_textureHeight >> level);
        ColourMipLevel(pixels, pitch, width, height, level);
        if (!m_texture->Unlock(level))
            return false;
    }
    return true;
}

void CTexture::DropDeviceTexture() {
    if (m_texture) {
        m_engine->GetStateCache().Forget(m_texture.get());
        m_texture.reset();
    }
}

void CTexture::Destroy() {
    DropDeviceTexture();
    if (m_surface != nullptr) {
        m_surface->Release();
        m_surface = nullptr;
    }
    m_textureWidth = m_textureHeight = m_width = m_height = 0;
    m_hasColour = m_hasAlpha = m_mipmapped = m_created = m_marginCleared = false;
    m_estimate = 0;
}

bool CTexture::SetToStage(int stage) {
    return m_texture && m_engine->GetStateCache().SetTexture(stage, m_texture.get());
}

void CTexture::OnIdle() {
    m_engine->GetTextures().AddDropCandidate(this);
}

void CTexture::ReleaseDeviceObjects() {
    DropDeviceTexture();
}

bool CTexture::RestoreDeviceObjects() {
    if (m_surface == nullptr)
        return true;
    // CreateFromSurface lets go of the kept surface first: hold it meanwhile.
    ISurface* surface = m_surface;
    surface->AddRef();
    const bool ok = CreateFromSurface(surface, m_mipmapped);
    surface->Release();
    return ok;
}

}  // namespace graphengine
