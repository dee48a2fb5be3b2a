#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine3d/resources/poly_material.h"

namespace sealengine {

// A model's materials by index, iterated in ascending index.
class CPolyMaterialList {
public:
    CPolyMaterialList() = default;
    virtual ~CPolyMaterialList() = default;

    void Clear() { m_materials.clear(); }
    bool HasNormalMap() const;
    // Finds the material among the entries (erasing it) or, recursively, the
    // sub-materials (leaving a null there), and deletes it.
    bool Remove(CPolyMaterial* material);
    std::string DumpText() const;
    // Each distinct texture with a source surface counts width x height x 4 x 1.5.
    int GetTextureMemory() const;

    std::map<int, std::unique_ptr<CPolyMaterial>> m_materials;
};

}  // namespace sealengine
