/*
 * Poses a model by its bones and works out its shadow. Create gathers materials, meshes and flags,
 * BuildBuffers makes the device side, and until that has succeeded Skin does nothing with a pose.
 * Skin leaves the skin matrices, world matrix, root position and shadow sphere in members that
 * Draw's meshes and DrawShadow work from, so it runs before them in a frame.
 */
#include "engine3d/drawing/drawables/motion_object.h"

#include <cmath>

#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/drawing/shadow_map.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

CMotionObject::~CMotionObject() {
    Clear();
}

// Also drops the inverse bind matrices, and Create starts with this call, so
// SetInverseBindMatrices has to come after Create. Position, angles, scale and shadow settings are
// kept.
void CMotionObject::Clear() {
    m_debugNormal.Release();
    ReleaseModel();
    m_skinMatrices.clear();
    m_inverseBindMatrices.clear();
    m_shadowSphere = CSphereVolume();
    m_debugNormals = false;
    m_debugVertices.clear();
    m_debugNormalRecords.clear();
}

bool CMotionObject::Create(CPolyData* model, bool debugNormals, CSurfaceTextureManager* manager) {
    Clear();
    // Materials come first because the meshes choose from them. The model reference is taken only
    // once both have succeeded, so a failure here leaves none to give back.
    if (model == nullptr || !m_materials.Create(*model, manager) || !m_meshes.Create(*model, m_materials, true, false))
        return false;
    m_usesUV2 = m_meshes.UsesSecondUVSet();
    m_normalMaps = m_materials.HasNormalMap();
    m_rootBone = model->GetRootBone();
    // The size matters as much as the identity values: Skin compares it with the pose's to decide
    // whether the pose fits.
    m_skinMatrices.assign(static_cast<std::size_t>(model->GetBoneCount()), IdentityMatrix());
    HoldModel(model);
    m_debugNormals = debugNormals;
    return true;
}

bool CMotionObject::BuildBuffers(IGraphEngine* engine) {
    // The optional kinds depend on the same flags that WriteVertexData passes on, so this list and
    // the written layout must change together.
    std::vector<std::uint32_t> kinds = {1, 2};
    if (m_normalMaps)
        kinds.push_back(3);
    kinds.push_back(4);
    kinds.push_back(6);
    if (m_usesUV2)
        kinds.push_back(7);
    kinds.push_back(9);
    kinds.push_back(10);
    if (!CreateBuffers(engine, kinds))
        return false;
    if (m_debugNormals && m_model != nullptr) {
        m_debugVertices.clear();
        m_debugNormalRecords.clear();
        for (const auto& v : m_model->GetVertices())
            m_debugVertices.push_back({v.x, v.y, v.z, std::vector<int>(v.m_boneIndices.begin(), v.m_boneIndices.end()),
                                       std::vector<float>(v.m_boneWeights.begin(), v.m_boneWeights.end())});
        for (const auto& n : m_model->GetNormals())
            m_debugNormalRecords.push_back({n.nx, n.ny, n.nz, n.m_vertex});
        if (!m_debugNormal.Create(engine, static_cast<int>(m_debugNormalRecords.size())))
            return false;
    }
    // Set last, so that after a failed first build Skin and CanDraw still leave the object alone.
    m_buffersBuilt = true;
    return true;
}

bool CMotionObject::Skin(const std::vector<math::Matrix>& pose, const math::Matrix& view,
                         const math::Matrix& projection, float milliseconds, float skinningValue, int shadowMode) {
    // Having nothing to skin yet counts as success; false is kept for a failed buffer refill or
    // debug normal fill.
    if (!m_buffersBuilt || m_vertexBuffer == nullptr || !m_vertexBuffer->IsCreated())
        return true;
    m_meshes.UpdateUVScroll(milliseconds);
    // With 40 skin matrices and a pose of 38 the model keeps its last shape, while its placement
    // below still moves on.
    const bool skinned = m_skinMatrices.size() == pose.size();
    if (skinned) {
        if (m_inverseBindMatrices.size() != pose.size()) {
            for (math::Matrix& m : m_skinMatrices)
                m = IdentityMatrix();
        } else {
            // The inverse bind matrix takes a vertex from model space into the bone's own space,
            // and the pose then carries it out again, so the order cannot be swapped.
            for (std::size_t i = 0; i < pose.size(); ++i)
                math::MatrixMultiply(m_inverseBindMatrices[i], pose[i], &m_skinMatrices[i]);
        }
    }
    if (!RefillLostBuffers())
        return false;

    const math::Matrix scale{{{m_scale[0], 0, 0, 0}, {0, m_scale[1], 0, 0}, {0, 0, m_scale[2], 0}, {0, 0, 0, 1}}};
    math::MatrixMultiply(scale, RotationY(DegreesToRadians(m_yaw)), &m_world);
    math::MatrixMultiplyInPlace(&m_world, RotationX(DegreesToRadians(m_pitch)));
    math::MatrixMultiplyInPlace(&m_world, RotationZ(DegreesToRadians(m_roll)));
    FinishPlacement(view, projection);

    if (m_rootBone >= 0 && static_cast<std::size_t>(m_rootBone) < pose.size()) {
        // The bone's origin is its place in model space; m_world is not applied yet, and the users
        // below apply it themselves.
        const math::Vector3 root = math::Vec3TransformCoord(pose[static_cast<std::size_t>(m_rootBone)], {0, 0, 0});
        m_rootPosition[0] = root.x;
        m_rootPosition[1] = root.y;
        m_rootPosition[2] = root.z;
    } else {
        m_rootPosition[0] = m_rootPosition[1] = m_rootPosition[2] = 0.0f;
    }

    if (!m_castShadow) {
        m_shadowSphere = CSphereVolume();
    } else if (shadowMode > 2) {
        // The box holds only the bones' origins in world space. The skin reaches beyond them,
        // which is why the radius gets an extra margin.
        CClipBox box;
        for (const math::Matrix& bone : pose) {
            math::Matrix placed;
            math::MatrixMultiply(bone, m_world, &placed);
            const math::Vector3 p = math::Vec3TransformCoord(placed, {0, 0, 0});
            box.Add(p.x, p.y, p.z);
        }
        if (box.IsEmpty()) {
            m_shadowSphere = CSphereVolume(0, 0, 0, m_scale[0] * skinningValue);
        } else {
            const math::Vector3 c = box.GetCenter();
            const float dx = box.m_maxX - box.m_minX, dy = box.m_maxY - box.m_minY, dz = box.m_maxZ - box.m_minZ;
            // Half the box's diagonal plus the margin: a box of 2 x 2 x 1 has diagonal 3, so with
            // scale 1 and skinning value 0.5 the radius is 1.5 + 0.5 = 2. Only the x scale counts.
            m_shadowSphere = CSphereVolume(c.x, c.y, c.z,
                                           std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f + m_scale[0] * skinningValue);
        }
    } else {
        // The root's height is left out, so a jump does not lift the sphere. Unrotated at scale 2
        // with disc size 0.5, the centre is 1 above the object's position and the radius is 1.
        const math::Vector3 c =
            math::Vec3TransformCoord(m_world, {m_rootPosition[0], m_discSize, m_rootPosition[2]});
        m_shadowSphere = CSphereVolume(c.x, c.y, c.z, m_scale[0] * m_discSize);
    }

    if (m_debugNormals && skinned && !m_debugNormal.Fill(m_debugVertices, m_debugNormalRecords, m_skinMatrices))
        return false;
    return true;
}

void CMotionObject::SetMeshDrawParams() {
    m_meshes.SetDrawParams(true, m_vertexBuffer, m_normalMaps, m_shadowOn, m_edgeOn, &m_world,
                           &m_worldViewProjection, &m_skinMatrices, m_indexBuffer);
}

bool CMotionObject::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    if (pass < kPassOpaque || pass > kPassAdditive || !CanDraw() || !m_meshes.AnyInPass(pass))
        return true;
    for (int stage = 0; stage <= 4; ++stage)
        if (!engine->SetTextureClamp(stage, false))
            return false;
    if (!engine->SetBlendType(0) || !engine->SetAlphaOp(0, 1))
        return false;
    if (!SetBuffers())
        return false;
    if (!m_meshes.AsDrawList().Draw(pass, renderer, engine))
        return false;
    // Drawn in one pass only, so the normals do not appear again with the translucent passes.
    if (pass == kPassOpaque && m_debugNormals && !m_debugNormal.Draw(engine, renderer, m_world))
        return false;
    return true;
}

bool CMotionObject::DrawShadow(CShadowMap* shadowMap, IGraphEngine* engine, int shadowMode) {
    if (!CanDraw() || !m_castShadow || !m_meshes.AnyShadowCaster())
        return true;
    if (!engine->SetDepthTest(true) || !engine->SetDepthWrite(true) || !engine->SetBlendType(0) ||
        !engine->SetAlphaOp(0, 1))
        return false;
    // The same threshold as in Skin, so the shadow sphere suits the kind of shadow cast; change
    // both together.
    if (shadowMode > 2) {
        if (!SetBuffers())
            return false;
        return m_meshes.DrawShadowCasters(&m_skinMatrices, shadowMap, m_world, m_vertexBuffer);
    }
    // The disc lies at the root's ground point, raised by its own size.
    const math::Matrix scale{{{m_discSize, 0, 0, 0}, {0, m_discSize, 0, 0}, {0, 0, m_discSize, 0}, {0, 0, 0, 1}}};
    math::Matrix disc;
    math::MatrixMultiply(scale, math::MatrixTranslation({m_rootPosition[0], m_discSize, m_rootPosition[2]}), &disc);
    // World comes last, so the disc turns, scales and moves with the object.
    math::MatrixMultiplyInPlace(&disc, m_world);
    return shadowMap->DrawDisc(disc);
}

}  // namespace sealengine
