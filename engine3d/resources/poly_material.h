#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/resources/game_texture_list.h"
#include "engine3d/resources/poly_texture.h"

namespace sealengine {

class CGameTexture;
class CGameTextureManager;

// A loaded model's material: its texture entries and the textures they load
// (the colour texture with its frames, a light map, a normal map).
class CPolyMaterial {
public:
    CPolyMaterial(const std::string& name, std::uint8_t multi, const std::vector<CPolyTexture>& textures);
    virtual ~CPolyMaterial();
    CPolyMaterial(const CPolyMaterial&) = delete;
    CPolyMaterial& operator=(const CPolyMaterial&) = delete;

    // Loads from folder + "\" + entry name, then every sub-material; the
    // first failure is reported and gives false.
    bool LoadTextures(const std::string& folder, CGameTextureManager* manager);
    std::string GetTextureName(int kind) const;
    // The first colour entry's factors, or (1, 1).
    std::pair<float, float> GetTextureFactors() const;
    bool HasNormalMap() const;
    // Name line (depth ">" first), three texture slots of four lines each,
    // then the sub-materials one level deeper.
    std::string DumpText(int depth) const;
    // Adds this material's game textures and its sub-materials', recursively.
    void CollectTextures(std::set<CGameTexture*>& textures) const;

    std::string m_name;
    std::uint8_t m_multi;
    std::vector<CPolyTexture> m_entries;
    CGameTextureList m_textures;
    CGameTexture* m_lightMap = nullptr;
    CGameTexture* m_normalMap = nullptr;
    bool m_sprite;
    std::vector<std::unique_ptr<CPolyMaterial>> m_subMaterials;

private:
    void ReleaseTextures();
};

}  // namespace sealengine
