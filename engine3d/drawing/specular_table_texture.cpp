/*
 * Builds the specular lookup by computing powers into a surface on the CPU and making a texture
 * from it. The object holds both until Release, which Create calls first so that it can be
 * repeated.
 */
#include "engine3d/drawing/specular_table_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine3d/resources/resource_manager.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

CSpecularTableTexture::~CSpecularTableTexture() {
    Release();
}

void CSpecularTableTexture::Release() {
    if (m_texture)
        m_texture->Release();
    if (m_surface)
        m_surface->Release();
    m_texture = nullptr;
    m_surface = nullptr;
}

void CSpecularTableTexture::Fill(ISurface* surface, float exponentScale) {
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    // Rows advance by the surface's pitch, since a row may occupy more than width × 4 bytes.
    std::uint8_t* row = surface->GetPixelAddress(0, 0);
    for (int i = 0; i < height; ++i, row += surface->GetPitch()) {
        const double power = static_cast<double>(i) / height * exponentScale;
        for (int j = 0; j < width; ++j) {
            // With scale 16, row 128 of 256 has power 8, and column 240 gives 0.9375^8 ≈ 0.597,
            // stored as 152. Row 0 has power 0 and is 255 throughout, column 0 included.
            const double value = std::clamp(std::pow(static_cast<double>(j) / width, power), 0.0, 1.0);
            const auto byte = static_cast<std::uint8_t>(value * 255.0);
            std::uint8_t* texel = row + j * 4;
            texel[0] = byte;
            texel[1] = byte;
            texel[2] = byte;
            texel[3] = 0;
        }
    }
}

bool CSpecularTableTexture::Create(CResourceManager* resources, float exponentScale, IGraphEngine* engine) {
    Release();
    m_surface = resources->CreateSurface(kSize, kSize);
    if (!m_surface)
        return false;
    // The surface must be filled before the texture is created from it.
    Fill(m_surface, exponentScale);
    m_texture = engine->CreateTexture();
    return m_texture && m_texture->CreateFromSurface(m_surface, false);
}

}  // namespace sealengine
