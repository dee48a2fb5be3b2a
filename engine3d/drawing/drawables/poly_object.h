#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/drawing/drawables/material_list.h"
#include "engine3d/drawing/drawables/mesh_list.h"
#include "engine3d/groundwork/clip_box.h"
#include "engine3d/drawing/draw_instance.h"
#include "engine3d/groundwork/sphere_volume.h"
#include "foundation/maths/vector_math.h"

class IIndexBuffer;
class IVertexBuffer;

namespace sealengine {

class CDrawInstanceList;
class CPolyData;
class CShadowMap;
class CSurfaceTextureManager;

// A polygon model drawn without skinning: its own materials and meshes over
// one vertex and one index buffer, placed by scale, rotation and position.
// Its meshes usually go to the view's draw list one by one.
class CPolyObject : public CDrawInstance {
public:
    CPolyObject() = default;
    ~CPolyObject() override;

    // Materials and meshes from the model (reported on failure); keeps one
    // reference to the model.
    bool Create(CPolyData* model, bool withBounds, CSurfaceTextureManager* manager);
    void Clear();
    // The device step: creates and fills both buffers (32-bit indices above
    // 65,535 vertices). A model without faces has no vertex buffer and fails.
    bool BuildBuffers(IGraphEngine* engine);
    // Per frame: UV scrolling, buffers refilled after a device loss,
    // matrices and depths. Does nothing before the buffers exist.
    bool Update(const math::Matrix& view, const math::Matrix& projection, float milliseconds);
    void SetMeshDrawParams(bool translucentDepthPass);
    void AddToDrawList(CDrawInstanceList& list);
    bool DrawShadow(CShadowMap* shadowMap, IGraphEngine* engine);
    // The sphere, in the world, around the meshes DrawShadow draws (the
    // corners of their model-space box placed by the world matrix): what a
    // mode-0 shadow map must cover for this model's shadow. False, and the
    // sphere untouched, when the model casts nothing.
    bool GetCasterSphere(CSphereVolume& sphere) const;

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTranslucent() override;
    float GetDepth() override { return m_depth; }
    std::uintptr_t GetSortKey(int stage) override;

    bool m_buffersBuilt = false;
    CPolyData* m_model = nullptr;
    CMaterialList m_materials;
    CMeshList m_meshes;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    math::Matrix m_rotation{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    float m_mulColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_addColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_alpha = 1.0f;
    float m_depth = 0.0f;
    IVertexBuffer* m_vertexBuffer = nullptr;
    IIndexBuffer* m_indexBuffer = nullptr;
    math::Matrix m_world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    math::Matrix m_worldViewProjection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    bool m_usesUV2 = false;
    bool m_normalMaps = false;
    bool m_usesUV3 = false;
    bool m_shadowOn = false;
    bool m_castShadow = false;
    bool m_flag3 = false;
    bool m_edgeOn = false;
    // Each mesh's box in model space, in the order of the mesh list.
    std::vector<CClipBox> m_meshBoxes;

private:
    bool WriteVertexData();
    bool WriteIndexData();
    bool CanDraw();
};

}  // namespace sealengine
