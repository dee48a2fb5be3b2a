#include "graphics/texture.h"

#include <algorithm>
#include <vector>

#include "foundation/contracts/surface_interface.h"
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
    if (!UploadLevel0(*surface, TextureUploadMode::kReplicateEdges) || !ColourLevels())
        return false;
    m_marginCleared = false;
    return true;
}

bool CTexture::Refresh() {
    if (!m_texture || m_surface == nullptr)
        return true;
    if (!UploadLevel0(*m_surface,
                      m_marginCleared ? TextureUploadMode::kImageOnly : TextureUploadMode::kZeroMargin))
        return false;
    m_marginCleared = true;
    return ColourLevels();
}

bool CTexture::UploadLevel0(ISurface& surface, TextureUploadMode mode) {
    // A chain that follows level 0 is made again on each upload of it: the
    // level goes up whole, through a lock.
    if (m_mipmapped)
        return UploadLevel0Locked(surface, mode);
    const int levelWidth = m_textureWidth, levelHeight = m_textureHeight;
    // Refuses a surface that cannot go up before anything is written.
    if (!UploadSurfaceBand(surface, nullptr, 0, levelWidth, levelHeight, 0, 0, mode))
        return false;
    const int width = surface.GetWidth(), height = surface.GetHeight();
    const bool image = SurfaceHasImagePixels(surface);

    // The rows go up in bands through one small buffer that is kept for the
    // next texture, so no copy of the whole level is ever made.
    const auto rowBytes = static_cast<std::size_t>(levelWidth) * 4;
    const int bandRows = static_cast<int>(
        std::clamp<std::size_t>(kBandBytes / rowBytes, 1, static_cast<std::size_t>(levelHeight)));
    static thread_local std::vector<std::uint8_t> band;
    if (band.size() < rowBytes * bandRows)
        band.resize(rowBytes * bandRows);
    const int pitch = static_cast<int>(rowBytes);
    // Rows [top, bottom), columns [left, right) of what the mode writes.
    auto writeRows = [&](int top, int bottom, int left, int right) {
        bool marginInBand = false;  // the band already holds rows below the image
        for (int y = top; y < bottom; y += bandRows) {
            const int rows = std::min(bandRows, bottom - y);
            // Rows below the image are all alike (the last row, or zero).
            if (!(marginInBand && y >= height) &&
                !UploadSurfaceBand(surface, band.data(), pitch, levelWidth, levelHeight, y, rows, mode))
                return false;
            marginInBand = y >= height;
            if (!m_texture->Write(0, Rect{left, y, right, y + rows}, band.data() + left * 4, pitch))
                return false;
        }
        return true;
    };
    switch (mode) {
        case TextureUploadMode::kReplicateEdges:
            // Without image pixels the fresh level's zeroes stay.
            return !image || writeRows(0, levelHeight, 0, levelWidth);
        case TextureUploadMode::kZeroMargin:
            if (image)
                return writeRows(0, levelHeight, 0, levelWidth);
            return (width == levelWidth || writeRows(0, height, width, levelWidth)) &&
                   writeRows(height, levelHeight, 0, levelWidth);
        case TextureUploadMode::kImageOnly:
            return !image || writeRows(0, height, 0, width);
    }
    return false;
}

bool CTexture::UploadLevel0Locked(ISurface& surface, TextureUploadMode mode) {
    int pitch = 0;
    const Rect image{0, 0, m_width, m_height};
    std::uint8_t* pixels =
        m_texture->Lock(0, mode == TextureUploadMode::kImageOnly ? &image : nullptr, pitch);
    if (pixels == nullptr)
        return false;  // nothing was bound: a lock that fails uploads nothing
    const bool uploaded = UploadSurfacePixels(surface, pixels, pitch, m_textureWidth, m_textureHeight, mode);
    return m_texture->Unlock(0) && uploaded;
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
