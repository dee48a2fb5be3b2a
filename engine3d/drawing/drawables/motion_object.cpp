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

void CMotionObject::Clear() {
    m_debugNormal.Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    m_indexBuffer = nullptr;
    m_vertexBuffer = nullptr;
    m_usesUV2 = false;
    m_skinMatrices.clear();
    m_inverseBindMatrices.clear();
    m_meshes.Clear();
    m_materials.Clear();
    m_shadowSphere = CSphereVolume();
    m_debugNormals = false;
    m_debugVertices.clear();
    m_debugNormalRecords.clear();
    if (m_model)
        m_model->Release();
    m_model = nullptr;
    m_buffersBuilt = false;
}

bool CMotionObject::Create(CPolyData* model, bool debugNormals, CSurfaceTextureManager* manager) {
    Clear();
    if (model == nullptr || !m_materials.Create(*model, manager) || !m_meshes.Create(*model, m_materials, true, false))
        return false;
    m_usesUV2 = m_meshes.UsesSecondUVSet();
    m_normalMaps = m_materials.HasNormalMap();
    m_rootBone = model->GetRootBone();
    m_skinMatrices.assign(static_cast<std::size_t>(model->GetBoneCount()), IdentityMatrix());
    m_model = model;
    m_model->AddRef();
    m_debugNormals = debugNormals;
    return true;
}

bool CMotionObject::WriteVertexData() {
    if (m_vertexBuffer == nullptr || m_model == nullptr)
        return false;
    auto* out = static_cast<std::uint8_t*>(m_vertexBuffer->Lock());
    if (out == nullptr)
        return false;
    WriteVertices(m_meshes.m_vertexList, out, *m_model, m_usesUV2, m_normalMaps, false, true);
    return m_vertexBuffer->Unlock();
}

bool CMotionObject::WriteIndexData() {
    return m_meshes.WriteIndexBuffer(m_indexBuffer);
}

bool CMotionObject::BuildBuffers(IGraphEngine* engine) {
    const int vertexCount = m_meshes.m_vertexList.GetCount();
    if (vertexCount > 0) {
        if (m_vertexBuffer)
            m_vertexBuffer->Release();
        m_vertexBuffer = engine->CreateVertexBuffer();
        std::vector<std::uint32_t> kinds = {1, 2};
        if (m_normalMaps)
            kinds.push_back(3);
        kinds.push_back(4);
        kinds.push_back(6);
        if (m_usesUV2)
            kinds.push_back(7);
        kinds.push_back(9);
        kinds.push_back(10);
        if (m_vertexBuffer == nullptr ||
            !m_vertexBuffer->Create(vertexCount, kinds.data(), static_cast<int>(kinds.size()), false))
            return false;
    }
    if (!m_meshes.RemakeIndexBuffer(engine, vertexCount, m_indexBuffer))
        return false;
    if (!WriteVertexData() || !WriteIndexData())
        return false;
    if (m_debugNormals && m_model != nullptr) {
        m_debugVertices.clear();
        m_debugNormalRecords.clear();
        for (const auto& v : m_model->GetVertices())
            m_debugVertices.push_back({v.x, v.y, v.z, v.m_boneIndices, v.m_boneWeights});
        for (const auto& n : m_model->GetNormals())
            m_debugNormalRecords.push_back({n.nx, n.ny, n.nz, n.m_vertex});
        if (!m_debugNormal.Create(engine, static_cast<int>(m_debugNormalRecords.size())))
            return false;
    }
    m_buffersBuilt = true;
    return true;
}

bool CMotionObject::Skin(const std::vector<math::Matrix>& pose, const math::Matrix& view,
                         const math::Matrix& projection, float milliseconds, float skinningValue, int shadowMode) {
    if (!m_buffersBuilt || m_vertexBuffer == nullptr || !m_vertexBuffer->IsCreated())
        return true;
    m_meshes.UpdateUVScroll(milliseconds);
    const bool skinned = m_skinMatrices.size() == pose.size();
    if (skinned) {
        if (m_inverseBindMatrices.size() != pose.size()) {
            for (math::Matrix& m : m_skinMatrices)
                m = IdentityMatrix();
        } else {
            for (std::size_t i = 0; i < pose.size(); ++i)
                math::MatrixMultiply(m_inverseBindMatrices[i], pose[i], &m_skinMatrices[i]);
        }
    }
    if (!m_vertexBuffer->IsFilled() && !WriteVertexData())
        return false;
    if (m_indexBuffer != nullptr && !m_indexBuffer->IsFilled() && !WriteIndexData())
        return false;

    const math::Matrix scale{{{m_scale[0], 0, 0, 0}, {0, m_scale[1], 0, 0}, {0, 0, m_scale[2], 0}, {0, 0, 0, 1}}};
    math::MatrixMultiply(scale, RotationY(DegreesToRadians(m_yaw)), &m_world);
    math::MatrixMultiplyInPlace(&m_world, RotationX(DegreesToRadians(m_pitch)));
    math::MatrixMultiplyInPlace(&m_world, RotationZ(DegreesToRadians(m_roll)));
    math::MatrixMultiplyInPlace(&m_world, math::MatrixTranslation({m_position[0], m_position[1], m_position[2]}));
    math::MatrixMultiply(m_world, view, &m_worldViewProjection);
    math::MatrixMultiplyInPlace(&m_worldViewProjection, projection);
    m_depth = math::Vec3TransformCoord(view, {m_position[0], m_position[1], m_position[2]}).z;

    if (m_rootBone >= 0 && static_cast<std::size_t>(m_rootBone) < pose.size()) {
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
            m_shadowSphere = CSphereVolume(c.x, c.y, c.z,
                                           std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f + m_scale[0] * skinningValue);
        }
    } else {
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

bool CMotionObject::CanDraw() {
    return m_buffersBuilt && m_materials.IsReady() && m_vertexBuffer != nullptr && m_vertexBuffer->IsCreated() &&
           m_vertexBuffer->IsFilled();
}

bool CMotionObject::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    if (pass < kPassOpaque || pass > kPassAdditive || !CanDraw() || !m_meshes.AnyInPass(pass))
        return true;
    for (int stage = 0; stage <= 4; ++stage)
        if (!engine->SetTextureClamp(stage, false))
            return false;
    if (!engine->SetBlendType(0) || !engine->SetAlphaOp(0, 1))
        return false;
    if (m_indexBuffer == nullptr || !m_indexBuffer->SetIndices() || !m_vertexBuffer->SetStream())
        return false;
    if (!m_meshes.AsDrawList().Draw(pass, renderer, engine))
        return false;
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
    if (shadowMode > 2) {
        if (m_indexBuffer == nullptr || !m_indexBuffer->SetIndices() || !m_vertexBuffer->SetStream())
            return false;
        return m_meshes.DrawShadowCasters(&m_skinMatrices, shadowMap, m_world, m_vertexBuffer);
    }
    // The disc lies at the root's ground point, raised by its own size.
    const math::Matrix scale{{{m_discSize, 0, 0, 0}, {0, m_discSize, 0, 0}, {0, 0, m_discSize, 0}, {0, 0, 0, 1}}};
    math::Matrix disc;
    math::MatrixMultiply(scale, math::MatrixTranslation({m_rootPosition[0], m_discSize, m_rootPosition[2]}), &disc);
    math::MatrixMultiplyInPlace(&disc, m_world);
    return shadowMap->DrawDisc(disc);
}

bool CMotionObject::IsTranslucent() {
    for (CMesh* mesh : m_meshes.m_meshes)
        if (mesh->IsTranslucent())
            return true;
    return false;
}

std::uintptr_t CMotionObject::GetSortKey(int stage) {
    for (CMesh* mesh : m_meshes.m_meshes)
        if (const std::uintptr_t key = mesh->GetSortKey(stage))
            return key;
    return 0;
}

}  // namespace sealengine
