#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/drawing/drawables/surface_texture_list.h"

namespace sealengine {

class CPolyMaterial;
class CSurfaceTexture;
class CSurfaceTextureManager;

// The drawing form of a model material: device textures (surface textures,
// one reference each) in place of its images, and its sub-materials.
class CMaterial {
public:
    CMaterial() = default;
    virtual ~CMaterial();
    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    // One surface texture per frame of the colour texture (null where a frame
    // has no surface), the light and normal maps, then every sub-material.
    bool Create(const CPolyMaterial& material, CSurfaceTextureManager* manager);
    // Every texture held has its device texture, and every sub-material is ready.
    bool IsReady() const;
    bool HasNormalMap() const;
    // The entry at the index when there is one, else the first, else null.
    CSurfaceTexture* GetTexture(int index) const;
    CMaterial* GetSubMaterial(int index) const;

    std::uint8_t m_multi = 0;
    float m_textureFactors[2] = {1.0f, 1.0f};
    CSurfaceTextureList m_textures;
    CSurfaceTexture* m_lightMap = nullptr;
    CSurfaceTexture* m_normalMap = nullptr;
    std::vector<std::unique_ptr<CMaterial>> m_subMaterials;
    std::string m_name;

private:
    void ReleaseTextures();
};

}  // namespace sealengine
