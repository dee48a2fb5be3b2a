#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/drawing/drawables/debug_normal.h"
#include "engine3d/drawing/drawables/model_object.h"
#include "engine3d/groundwork/sphere_volume.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CPolyData;
class CShadowMap;
class CSurfaceTextureManager;

// A polygon model deformed by the bones of a playing motion. The vertices
// keep their model positions with four palette slots and weights; each frame
// the bone pose becomes skin matrices (inverse bind x pose) that each mesh's
// palette hands to the shader. Also keeps the root bone's position and the
// shadow sphere, and casts a disc or a fully skinned shadow.
class CMotionObject : public CModelObject {
public:
    CMotionObject() : CModelObject(true) {}
    ~CMotionObject() override;

    // Materials and skinned meshes of the model (a mesh whose bones cannot
    // be skinned fails it, reported by the meshes); one model reference kept.
    bool Create(CPolyData* model, bool debugNormals, CSurfaceTextureManager* manager);
    void Clear();
    // The device step: both buffers created and filled (32-bit indices above
    // 65,535 vertices, as for static models).
    bool BuildBuffers(IGraphEngine* engine);
    // Per frame: UV scrolling, skin matrices from the pose (identity without
    // matching inverse bind matrices; kept when the pose has another bone
    // count), lost buffers refilled, world = S Ry Rx Rz T, depth, root
    // position, shadow sphere (shadow mode above 2: the bones' box plus
    // scale x x skinning value; else the disc's) and debug normals.
    bool Skin(const std::vector<math::Matrix>& pose, const math::Matrix& view, const math::Matrix& projection,
              float milliseconds, float skinningValue, int shadowMode);
    void SetInverseBindMatrices(const std::vector<math::Matrix>& matrices) { m_inverseBindMatrices = matrices; }
    void SetMeshDrawParams();
    bool DrawShadow(CShadowMap* shadowMap, IGraphEngine* engine, int shadowMode);

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;

    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_roll = 0.0f;
    int m_rootBone = -1;
    float m_rootPosition[3] = {0.0f, 0.0f, 0.0f};
    std::vector<math::Matrix> m_inverseBindMatrices;
    std::vector<math::Matrix> m_skinMatrices;
    float m_discSize = 0.5f;
    bool m_debugNormals = false;
    CDebugNormal m_debugNormal;
    CSphereVolume m_shadowSphere;

private:
    // The model as the debug normal view reads it, made with the buffers.
    std::vector<SkinnedVertex> m_debugVertices;
    std::vector<SkinnedNormal> m_debugNormalRecords;
};

}  // namespace sealengine
