/*
 * Builds the drawing side of a model material and answers questions about it. Create swaps each
 * image for a surface texture from the manager and calls itself for the sub-materials, so
 * materials form a tree that IsReady and HasNormalMap walk. Textures are held by reference and
 * given back in ReleaseTextures, while sub-materials are owned outright.
 */
#include "engine3d/drawing/drawables/material.h"

#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/poly_material.h"
#include "engine3d/drawing/drawables/surface_texture.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"

namespace sealengine {

namespace {

CSurfaceTexture* SurfaceTextureOf(const CGameTexture* texture, CSurfaceTextureManager* manager) {
    if (texture == nullptr || texture->GetSurface() == nullptr)
        return nullptr;
    return manager->GetSurfaceTexture(texture->GetSurface());
}

}  // namespace

CMaterial::~CMaterial() {
    ReleaseTextures();
}

// Nulls the pointers after releasing them, so that a later Create or the destructor can't release
// the same reference twice.
void CMaterial::ReleaseTextures() {
    if (m_lightMap)
        m_lightMap->Release();
    if (m_normalMap)
        m_normalMap->Release();
    m_lightMap = nullptr;
    m_normalMap = nullptr;
    m_textures.Clear();
}

bool CMaterial::Create(const CPolyMaterial& material, CSurfaceTextureManager* manager) {
    ReleaseTextures();
    m_subMaterials.clear();
    if (manager == nullptr)
        return false;
    m_multi = material.m_multi;
    const auto factors = material.GetTextureFactors();
    m_textureFactors[0] = factors.first;
    m_textureFactors[1] = factors.second;
    // Null results are added as well, to keep a texture's index equal to its frame number.
    for (const CGameTexture* frame : material.m_textures.GetFrames())
        m_textures.Add(SurfaceTextureOf(frame, manager));
    m_lightMap = SurfaceTextureOf(material.m_lightMap, manager);
    m_normalMap = SurfaceTextureOf(material.m_normalMap, manager);
    for (const auto& sub : material.m_subMaterials) {
        // The empty slot keeps later sub-materials at the indices that meshes use to pick them.
        if (!sub) {
            m_subMaterials.emplace_back();
            continue;
        }
        auto made = std::make_unique<CMaterial>();
        if (!made->Create(*sub, manager))
            return false;
        m_subMaterials.push_back(std::move(made));
    }
    m_name = material.m_name;
    return true;
}

// A light or normal map that the material doesn't have never holds readiness back.
bool CMaterial::IsReady() const {
    if (!m_textures.AreTexturesCreated())
        return false;
    if ((m_lightMap && !m_lightMap->IsCreated()) || (m_normalMap && !m_normalMap->IsCreated()))
        return false;
    for (const auto& sub : m_subMaterials)
        if (sub && !sub->IsReady())
            return false;
    return true;
}

bool CMaterial::HasNormalMap() const {
    if (m_normalMap != nullptr)
        return true;
    for (const auto& sub : m_subMaterials)
        if (sub && sub->HasNormalMap())
            return true;
    return false;
}

// With three textures, index 1 gives the second, while 5 or -1 gives the first.
CSurfaceTexture* CMaterial::GetTexture(int index) const {
    const auto& textures = m_textures.GetTextures();
    if (index >= 0 && static_cast<std::size_t>(index) < textures.size())
        return textures[static_cast<std::size_t>(index)];
    return textures.empty() ? nullptr : textures.front();
}

// The fallback covers only an index out of range; an empty slot within range gives null.
CMaterial* CMaterial::GetSubMaterial(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < m_subMaterials.size())
        return m_subMaterials[static_cast<std::size_t>(index)].get();
    return m_subMaterials.empty() ? nullptr : m_subMaterials.front().get();
}

}  // namespace sealengine
