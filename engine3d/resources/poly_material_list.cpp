/*
 * Searches, removes, dumps and measures a model's materials, which form a tree: the map owns the
 * top level and each material owns its sub-materials. Removal checks the whole top level first and
 * only then descends through RemoveFrom. The other methods walk the top-level entries, skip nulls
 * and leave the work on each entry to the material itself.
 */
#include "engine3d/resources/poly_material_list.h"

#include <set>

#include "engine3d/resources/game_texture.h"

namespace sealengine {
namespace {

// Searches depth first. The match is reset in place, not erased, so its siblings keep their
// positions in the vector.
bool RemoveFrom(std::vector<std::unique_ptr<CPolyMaterial>>& list, CPolyMaterial* material) {
    for (auto& sub : list) {
        // An earlier removal leaves a null slot, which must not be dereferenced below.
        if (sub == nullptr)
            continue;
        if (sub.get() == material) {
            sub.reset();
            return true;
        }
        if (RemoveFrom(sub->m_subMaterials, material))
            return true;
    }
    return false;
}

}  // namespace

bool CPolyMaterialList::HasNormalMap() const {
    for (const auto& [index, material] : m_materials)
        if (material != nullptr && material->HasNormalMap())
            return true;
    return false;
}

bool CPolyMaterialList::Remove(CPolyMaterial* material) {
    for (auto it = m_materials.begin(); it != m_materials.end(); ++it) {
        if (it->second.get() == material) {
            m_materials.erase(it);
            return true;
        }
    }
    for (auto& [index, entry] : m_materials)
        if (entry != nullptr && RemoveFrom(entry->m_subMaterials, material))
            return true;
    return false;
}

std::string CPolyMaterialList::DumpText() const {
    std::string text;
    for (const auto& [index, material] : m_materials)
        if (material != nullptr)
            text += material->DumpText(0);
    return text;
}

int CPolyMaterialList::GetTextureMemory() const {
    // The set makes a texture used by several materials count once.
    std::set<CGameTexture*> textures;
    for (const auto& [index, material] : m_materials)
        if (material != nullptr)
            material->CollectTextures(textures);
    int total = 0;
    for (CGameTexture* texture : textures) {
        ISurface* surface = texture->GetSourceSurface();
        if (surface == nullptr)
            continue;
        // A 256 x 256 surface gives 262144 bytes here and adds 393216 to the total.
        const int bytes = surface->GetWidth() * surface->GetHeight() * 4;
        total += static_cast<int>(static_cast<float>(bytes) * 1.5f);
    }
    return total;
}

}  // namespace sealengine
