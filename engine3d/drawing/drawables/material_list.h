#pragma once

#include <map>
#include <memory>

#include "engine3d/drawing/drawables/material.h"

namespace sealengine {

class CPolyData;

// A drawable's materials under the model's material indices.
class CMaterialList {
public:
    CMaterialList() = default;
    virtual ~CMaterialList() = default;
    CMaterialList(const CMaterialList&) = delete;
    CMaterialList& operator=(const CMaterialList&) = delete;

    // One material per model material; a null entry or a failure fails.
    bool Create(const CPolyData& model, CSurfaceTextureManager* manager);
    void Clear() { m_materials.clear(); }
    bool IsReady() const;
    bool HasNormalMap() const;
    // Null when the index has no material.
    CMaterial* Find(int index) const;

    std::map<int, std::unique_ptr<CMaterial>> m_materials;
};

}  // namespace sealengine
