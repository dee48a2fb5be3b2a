#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/drawing/drawables/model_object.h"
#include "engine3d/groundwork/clip_box.h"
#include "engine3d/groundwork/sphere_volume.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CDrawInstanceList;
class CPolyData;
class CShadowMap;
class CSurfaceTextureManager;

// A polygon model drawn without skinning: its own materials and meshes over
// one vertex and one index buffer, placed by scale, rotation and position.
// Its meshes usually go to the view's draw list one by one.
class CPolyObject : public CModelObject {
public:
    CPolyObject() : CModelObject(false) {}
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

    math::Matrix m_rotation{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    float m_mulColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_addColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_alpha = 1.0f;
    // Each mesh's box in model space, in the order of the mesh list.
    std::vector<CClipBox> m_meshBoxes;
};

}  // namespace sealengine
