#include "engine3d/drawing/drawables/poly_object.h"

#include <cmath>
#include <vector>

#include "engine3d/resources/poly_data.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/shadow_map.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

CPolyObject::~CPolyObject() {
    Clear();
}

void CPolyObject::Clear() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_usesUV2 = false;
    // The meshes point into the model: they go before its reference.
    m_meshes.Clear();
    m_meshBoxes.clear();
    m_materials.Clear();
    if (m_model)
        m_model->Release();
    m_model = nullptr;
    m_buffersBuilt = false;
}

bool CPolyObject::Create(CPolyData* model, bool withBounds, CSurfaceTextureManager* manager) {
    Clear();
    if (model == nullptr)
        return false;
    if (!m_materials.Create(*model, manager))
        return ReportEngineError("%s", common::SJ("マテリアルリストの作成に失敗しました").c_str());
    if (!m_meshes.Create(*model, m_materials, false, withBounds))
        return ReportEngineError("%s", common::SJ("メッシュリストの作成に失敗しました").c_str());
    m_usesUV2 = m_meshes.UsesSecondUVSet();
    m_normalMaps = m_materials.HasNormalMap();
    m_usesUV3 = m_meshes.UsesThirdUVSet();
    m_meshes.ComputeCentres(*model);
    for (const CMesh* mesh : m_meshes.m_meshes) {
        CClipBox box;
        mesh->m_facePack.ExtendBounds(box, *model);
        m_meshBoxes.push_back(box);
    }
    m_model = model;
    m_model->AddRef();
    return true;
}

bool CPolyObject::WriteVertexData() {
    if (m_vertexBuffer == nullptr || m_model == nullptr)
        return false;
    auto* out = static_cast<std::uint8_t*>(m_vertexBuffer->Lock());
    if (out == nullptr)
        return false;
    WriteVertices(m_meshes.m_vertexList, out, *m_model, m_usesUV2, m_normalMaps, m_usesUV3, false);
    return m_vertexBuffer->Unlock();
}

bool CPolyObject::WriteIndexData() {
    return m_meshes.WriteIndexBuffer(m_indexBuffer);
}

bool CPolyObject::BuildBuffers(IGraphEngine* engine) {
    const int vertexCount = m_meshes.m_vertexList.GetCount();
    if (vertexCount > 0) {
        if (m_vertexBuffer)
            m_vertexBuffer->Release();
        m_vertexBuffer = engine->CreateVertexBuffer();
        std::vector<std::uint32_t> kinds = {1, 2};
        if (m_normalMaps)
            kinds.push_back(3);
        kinds.push_back(4);
        if (m_usesUV3)
            kinds.push_back(5);
        kinds.push_back(6);
        if (m_usesUV2)
            kinds.push_back(7);
        if (m_usesUV3)
            kinds.push_back(8);
        if (m_vertexBuffer == nullptr ||
            !m_vertexBuffer->Create(vertexCount, kinds.data(), static_cast<int>(kinds.size()), false))
            return false;
    }
    if (!m_meshes.RemakeIndexBuffer(engine, vertexCount, m_indexBuffer))
        return false;
    if (!WriteVertexData() || !WriteIndexData())
        return false;
    m_buffersBuilt = true;
    return true;
}

bool CPolyObject::Update(const math::Matrix& view, const math::Matrix& projection, float milliseconds) {
    if (!m_buffersBuilt || m_vertexBuffer == nullptr || !m_vertexBuffer->IsCreated())
        return true;
    m_meshes.UpdateUVScroll(milliseconds);
    // A device loss empties the buffers; they are written again here.
    if (!m_vertexBuffer->IsFilled() && !WriteVertexData())
        return false;
    if (m_indexBuffer != nullptr && !m_indexBuffer->IsFilled() && !WriteIndexData())
        return false;
    const math::Matrix scale{{{m_scale[0], 0, 0, 0}, {0, m_scale[1], 0, 0}, {0, 0, m_scale[2], 0}, {0, 0, 0, 1}}};
    math::MatrixMultiply(scale, m_rotation, &m_world);
    math::MatrixMultiplyInPlace(&m_world, math::MatrixTranslation({m_position[0], m_position[1], m_position[2]}));
    math::MatrixMultiply(m_world, view, &m_worldViewProjection);
    math::MatrixMultiplyInPlace(&m_worldViewProjection, projection);
    m_depth = math::Vec3TransformCoord(view, {m_position[0], m_position[1], m_position[2]}).z;
    m_meshes.ComputeDepths(view);
    return true;
}

void CPolyObject::SetMeshDrawParams(bool translucentDepthPass) {
    for (CMesh* mesh : m_meshes.m_meshes) {
        for (int i = 0; i < 4; ++i) {
            mesh->m_mulColour[i] = m_mulColour[i];
            mesh->m_addColour[i] = m_addColour[i];
        }
        mesh->m_alphaFactor = m_alpha;
        mesh->m_textureFrame = 0;
    }
    m_meshes.SetDrawParams(translucentDepthPass, m_vertexBuffer, m_normalMaps, m_shadowOn, m_edgeOn, &m_world,
                           &m_worldViewProjection, nullptr, m_indexBuffer);
}

bool CPolyObject::CanDraw() {
    return m_buffersBuilt && m_materials.IsReady() && m_vertexBuffer != nullptr && m_vertexBuffer->IsCreated() &&
           m_vertexBuffer->IsFilled();
}

void CPolyObject::AddToDrawList(CDrawInstanceList& list) {
    if (CanDraw())
        m_meshes.AddToDrawList(list);
}

bool CPolyObject::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    if (pass < kPassOpaque || pass > kPassAdditive || !CanDraw() || !m_meshes.AnyInPass(pass))
        return true;
    if (m_indexBuffer == nullptr || !m_indexBuffer->SetIndices() || !m_vertexBuffer->SetStream())
        return false;
    CDrawInstanceList list = m_meshes.AsDrawList();
    if (pass == kPassTranslucent || pass == kPassAdditive) {
        // Translucent meshes first lay down their depth, colour writes off.
        if (!engine->SetColourWrite(false))
            return false;
        const bool depthOk = list.Draw(kPassDepthOnly, renderer, engine);
        if (!engine->SetColourWrite(true) || !depthOk)
            return false;
    }
    return list.Draw(pass, renderer, engine);
}

bool CPolyObject::DrawShadow(CShadowMap* shadowMap, IGraphEngine* engine) {
    if (!CanDraw() || !m_castShadow || !m_meshes.AnyShadowCaster())
        return true;
    if (!engine->SetDepthTest(true) || !engine->SetDepthWrite(true) || !engine->SetBlendType(0) ||
        !engine->SetAlphaOp(0, 1))
        return false;
    if (m_indexBuffer == nullptr || !m_indexBuffer->SetIndices() || !m_vertexBuffer->SetStream())
        return false;
    return m_meshes.DrawShadowCasters(nullptr, shadowMap, m_world, m_vertexBuffer);
}

bool CPolyObject::GetCasterSphere(CSphereVolume& sphere) const {
    if (!m_buffersBuilt || !m_castShadow || m_alpha != 1.0f || m_meshBoxes.size() != m_meshes.m_meshes.size())
        return false;
    // The meshes DrawShadowCasters draws (the alpha factor each mesh takes
    // from the model is m_alpha, 1 here).
    CClipBox box;
    for (std::size_t i = 0; i < m_meshes.m_meshes.size(); ++i) {
        const CMesh* mesh = m_meshes.m_meshes[i];
        if (mesh->m_facePack.GetFaceCount() == 0 || mesh->m_noMakeShadow || mesh->m_alpha ||
            m_meshBoxes[i].IsEmpty())
            continue;
        const CClipBox& b = m_meshBoxes[i];
        box.Add(b.m_minX, b.m_minY, b.m_minZ);
        box.Add(b.m_maxX, b.m_maxY, b.m_maxZ);
    }
    if (box.IsEmpty())
        return false;
    const math::Vector3 centre = math::Vec3TransformCoord(m_world, box.GetCenter());
    float radius = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const math::Vector3 corner = math::Vec3TransformCoord(
            m_world, {(k & 1) ? box.m_maxX : box.m_minX, (k & 2) ? box.m_maxY : box.m_minY,
                      (k & 4) ? box.m_maxZ : box.m_minZ});
        const float dx = corner.x - centre.x, dy = corner.y - centre.y, dz = corner.z - centre.z;
        radius = std::fmax(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    sphere = CSphereVolume(centre.x, centre.y, centre.z, radius);
    return true;
}

bool CPolyObject::IsTranslucent() {
    for (CMesh* mesh : m_meshes.m_meshes)
        if (mesh->IsTranslucent())
            return true;
    return false;
}

std::uintptr_t CPolyObject::GetSortKey(int stage) {
    for (CMesh* mesh : m_meshes.m_meshes)
        if (const std::uintptr_t key = mesh->GetSortKey(stage))
            return key;
    return 0;
}

}  // namespace sealengine
