#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/drawing/draw_instance.h"
#include "engine3d/drawing/drawables/material_list.h"
#include "engine3d/drawing/drawables/mesh_list.h"
#include "foundation/maths/vector_math.h"

class IIndexBuffer;
class IVertexBuffer;

namespace sealengine {

class CPolyData;

// What the static and the skinned model drawables share: the model they
// hold one reference to, its materials and meshes over one vertex and one
// index buffer, and the matrices that place it.
class CModelObject : public CDrawInstance {
public:
    ~CModelObject() override;

    bool IsTranslucent() override;
    float GetDepth() override { return m_depth; }
    std::uintptr_t GetSortKey(int stage) override;

    bool m_buffersBuilt = false;
    CPolyData* m_model = nullptr;
    CMaterialList m_materials;
    CMeshList m_meshes;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    float m_depth = 0.0f;
    IVertexBuffer* m_vertexBuffer = nullptr;
    IIndexBuffer* m_indexBuffer = nullptr;
    math::Matrix m_world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    math::Matrix m_worldViewProjection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    bool m_usesUV2 = false;
    bool m_normalMaps = false;
    // The third UV set: static models only.
    bool m_usesUV3 = false;
    bool m_shadowOn = false;
    bool m_castShadow = false;
    bool m_flag3 = false;
    bool m_edgeOn = false;

protected:
    explicit CModelObject(bool skinned) : m_skinned(skinned) {}

    // Both buffers, the meshes, the materials and the model reference go.
    void ReleaseModel();
    // Keeps one reference to the model the meshes and materials came from.
    void HoldModel(CPolyData* model);
    // The device step: a vertex buffer of these element kinds (none for a
    // model without vertices), the index buffer (32-bit indices above 65,535
    // vertices), both filled.
    bool CreateBuffers(IGraphEngine* engine, const std::vector<std::uint32_t>& kinds);
    // A device loss empties the buffers; they are written again here.
    bool RefillLostBuffers();
    // The world matrix, scaled and rotated, moved to the position; then the
    // world-view-projection matrix and the depth of the position in view.
    void FinishPlacement(const math::Matrix& view, const math::Matrix& projection);
    bool CanDraw() const;
    // Index buffer and vertex stream set on the device.
    bool SetBuffers();

private:
    bool WriteVertexData();
    bool WriteIndexData();

    const bool m_skinned;
};

}  // namespace sealengine
