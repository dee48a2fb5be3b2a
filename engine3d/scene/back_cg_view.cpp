/*
 * Keeps a list of background pictures and draws them as flat screen sprites. Build compares the
 * wanted entries with the names and numbers of the last load, loads game textures and then device
 * textures when they differ, places the sprites and copies the entries' draw values. Draw works
 * from those copies, so it shows what the last successful Build stored. The vectors run in
 * parallel: index i means the same entry in each, and an entry without a picture keeps a null
 * slot.
 */
#include "engine3d/scene/back_cg_view.h"

#include <algorithm>
#include <cstdint>

#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "foundation/contracts/surface_interface.h"

namespace sealengine {

CBackCGView::~CBackCGView() {
    Release();
}

// The names and numbers must go together with the textures, because Loaded takes them as the
// record of what is held.
void CBackCGView::ReleaseTextures() {
    for (CGameTexture* texture : m_textures)
        if (texture)
            texture->Release();
    m_textures.clear();
    m_names.clear();
    m_numbers.clear();
}

void CBackCGView::ReleaseDeviceTextures() {
    for (ITexture* texture : m_deviceTextures)
        if (texture)
            texture->Release();
    m_deviceTextures.clear();
}

// m_values stays filled, but Draw loops over the device textures and so does nothing once they are
// gone.
void CBackCGView::Release() {
    ReleaseDeviceTextures();
    ReleaseTextures();
    m_sprites.clear();
}

// Compares names and numbers in order: a changed position, scale or alpha causes no reload, while
// two swapped entries do.
bool CBackCGView::Loaded(const std::vector<CBackCGEntry>& entries) const {
    if (m_names.size() != entries.size() || m_numbers.size() != entries.size())
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (m_names[i] != entries[i].m_name || m_numbers[i] != entries[i].m_cgNumber)
            return false;
    return true;
}

// Works in two passes, game textures first and device textures second. A failure in the second
// pass leaves the full list of names behind, so the caller has to call Release or Loaded would
// accept the list next time.
bool CBackCGView::LoadTextures(const std::vector<CBackCGEntry>& entries, IGraphEngine* engine) {
    ReleaseTextures();
    ReleaseDeviceTextures();
    m_textures.assign(entries.size(), nullptr);
    m_deviceTextures.assign(entries.size(), nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CBackCGEntry& entry = entries[i];
        CGameTexture* texture = nullptr;
        // The number wins over the name: 12 with "sky" loads CG 12, while -1 with "sky" asks for
        // "sky.bmp". With -1 and an empty name the slot stays null, which is no error.
        if (entry.m_cgNumber != -1) {
            texture = m_textureManager ? m_textureManager->GetCGTexture(entry.m_cgNumber) : nullptr;
            if (!texture) {
                // Half-loaded lists are never taken as loaded: the names stay short.
                return ReportEngineError(common::SJ("%d番\n背景ＣＧの生成に失敗しました").c_str(), entry.m_cgNumber);
            }
        } else if (!entry.m_name.empty()) {
            texture = m_textureManager ? m_textureManager->GetTexture(entry.m_name + ".bmp", "", false) : nullptr;
            if (!texture)
                return ReportEngineError(common::SJ("%s\n背景ＣＧの生成に失敗しました").c_str(), entry.m_name.c_str());
        }
        m_textures[i] = texture;
        m_names.push_back(entry.m_name);
        m_numbers.push_back(entry.m_cgNumber);
    }
    for (std::size_t i = 0; i < m_textures.size(); ++i) {
        if (!m_textures[i])
            continue;
        ISurface* surface = m_textures[i]->GetSurface();
        ITexture* device = engine->CreateTexture();
        if (!device || !surface || !device->CreateFromSurface(surface, false)) {
            // The new texture is not in m_deviceTextures yet, so ReleaseDeviceTextures would miss
            // it.
            if (device)
                device->Release();
            const int w = surface ? surface->GetWidth() : 0, h = surface ? surface->GetHeight() : 0;
            return ReportEngineError(
                common::SJ("テクスチャの生成に失敗しました\nピクセルサイズ = (%d x %d)\n"
                           "ビデオカードメモリが足りないか、ビデオカードがこのサイズのテクスチャに\n"
                           "対応していない可能性があります")
                    .c_str(),
                w, h);
        }
        m_deviceTextures[i] = device;
    }
    return true;
}

bool CBackCGView::Build(const float origin[3], const std::vector<CBackCGEntry>& entries, const int viewport[4],
                        IGraphEngine* engine) {
    if (!Loaded(entries) && !LoadTextures(entries, engine)) {
        // Whatever loaded stays released, so the next build tries again.
        Release();
        return false;
    }
    // Resizing keeps the sprites of an earlier build, which are then created again in place.
    m_sprites.resize(m_textures.size());
    for (std::size_t i = 0; i < m_textures.size(); ++i) {
        if (!m_textures[i] || !m_textures[i]->GetSurface()) {
            m_sprites[i].reset();
            continue;
        }
        ISurface* surface = m_textures[i]->GetSurface();
        const CBackCGEntry& entry = entries[i];
        // With a viewport corner of 0, m_x 100, origin[0] 2, m_offsetScale 8 and a factor of 0.5
        // this gives 0 + 100 + 8 * 2 * 0.5 = 108. A factor of 0 makes the picture ignore the
        // origin.
        const float x = viewport[0] + entry.m_x + m_offsetScale * origin[0] * entry.m_offsetFactor;
        const float y = viewport[1] + entry.m_y + m_offsetScale * origin[1] * entry.m_offsetFactor;
        if (!m_sprites[i])
            m_sprites[i] = std::make_unique<CSprite>();
        if (!m_sprites[i]->Create(engine, x, y, surface->GetWidth() * entry.m_scale,
                                  surface->GetHeight() * entry.m_scale, 1.0f, 1.0f))
            return false;
    }
    for (int k = 0; k < 3; ++k)
        m_origin[k] = origin[k];
    m_values.assign(m_textures.size(), DrawValues());
    for (std::size_t i = 0; i < m_values.size() && i < entries.size(); ++i) {
        const CBackCGEntry& entry = entries[i];
        // The values are matched by position, so their order must follow the member order of
        // DrawValues; swapped floats would still compile.
        m_values[i] = {entry.m_alpha, entry.m_x,     entry.m_y,           entry.m_z,
                       entry.m_scale, entry.m_offsetFactor, entry.m_show};
    }
    return true;
}

bool CBackCGView::Draw(IGraphEngine* engine) {
    for (std::size_t i = 0; i < m_deviceTextures.size(); ++i) {
        ITexture* texture = m_deviceTextures[i];
        if (!texture || i >= m_values.size() || !m_values[i].m_show)
            continue;
        const float alpha = m_values[i].m_alpha;
        const bool textureAlpha = texture->HasAlpha();
        // No shader is wanted here: the stage operations below do the work.
        if (!engine->UseFixedFunction(false, false, false) || !engine->SetDepthTest(false) ||
            !engine->SetDepthWrite(false) || !engine->SetLighting(false))
            return false;
        if (alpha == 1.0f && !textureAlpha) {
            if (!engine->SetBlendType(0) || !engine->SetAlphaOp(0, 1))
                return false;
        } else {
            // The clamp keeps the product within 0 to 255, so that it fits the top byte: 0.5 gives
            // 127 and a factor of 0x7F000000.
            const float clamped = std::clamp(alpha, 0.0f, 1.0f);
            const std::uint32_t factor = static_cast<std::uint32_t>(clamped * 255.0f) << 24;
            if (!engine->SetBlendType(1) || !engine->SetAlphaOp(0, textureAlpha ? 6 : 3) ||
                !engine->SetTextureFactor(factor))
                return false;
        }
        if (!engine->SetColourOp(0, 1) || !engine->SetSamplerFilter(0, 1, false) || !texture->SetToStage(0))
            return false;
        CSprite* sprite = i < m_sprites.size() ? m_sprites[i].get() : nullptr;
        if (!sprite || !sprite->m_vertexBuffer || !sprite->Draw())
            return false;
        // Lighting and the texture factor are set back after each drawn picture; the depth test
        // and depth writing stay off.
        if (!engine->SetLighting(true) || !engine->SetTextureFactor(0xFFFFFFFFu))
            return false;
    }
    return true;
}

}  // namespace sealengine
