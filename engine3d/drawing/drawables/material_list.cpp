/*
 * Builds one CMaterial for each material of a model and finds them again by the model's own index.
 */
#include "engine3d/drawing/drawables/material_list.h"

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/poly_material.h"

namespace sealengine {

// A failure part way leaves the materials made so far in the map, so the result must be checked
// before the list is used.
bool CMaterialList::Create(const CPolyData& model, CSurfaceTextureManager* manager) {
    Clear();
    for (const auto& [index, material] : model.GetMaterials().m_materials) {
        if (!material)
            return false;
        auto made = std::make_unique<CMaterial>();
        if (!made->Create(*material, manager))
            return false;
        // Stored only once Create has succeeded, which lets the loops below use each entry without
        // a null check.
        m_materials[index] = std::move(made);
    }
    return true;
}

bool CMaterialList::IsReady() const {
    for (const auto& [index, material] : m_materials)
        if (!material->IsReady())
            return false;
    return true;
}

bool CMaterialList::HasNormalMap() const {
    for (const auto& [index, material] : m_materials)
        if (material->HasNormalMap())
            return true;
    return false;
}

CMaterial* CMaterialList::Find(int index) const {
    const auto found = m_materials.find(index);
    return found == m_materials.end() ? nullptr : found->second.get();
}

}  // namespace sealengine
