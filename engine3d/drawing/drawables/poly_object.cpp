/*
 * Builds, places and draws a model without skinning. Create makes the materials, meshes and boxes,
 * BuildBuffers makes the device buffers from the flags Create set, and Update places the model
 * each frame. SetMeshDrawParams then hands colours, matrices and buffers to the meshes, which are
 * drawn through a shared list by AddToDrawList or directly by Draw. DrawShadow and GetCasterSphere
 * deal with the same shadow-casting meshes and must keep agreeing on which those are.
 */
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
    ReleaseModel();
    m_meshBoxes.clear();
}

// Clears first, so a failed call also loses the previous model. Materials come before meshes
// because the meshes are built from them.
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
    // Each mesh gets a box, even an empty one, so that index i means the same mesh in both lists;
    // GetCasterSphere relies on this.
    for (const CMesh* mesh : m_meshes.m_meshes) {
        CClipBox box;
        mesh->m_facePack.ExtendBounds(box, *model);
        m_meshBoxes.push_back(box);
    }
    // Held only once all steps have succeeded, so a failed Create keeps no reference to the model.
    HoldModel(model);
    return true;
}

bool CPolyObject::BuildBuffers(IGraphEngine* engine) {
    // The element list stays in ascending order. A model with normal maps and no extra UV sets
    // gets 1, 2, 3, 4, 6; a third UV set adds both 5 and 8.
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
    if (!CreateBuffers(engine, kinds))
        return false;
    m_buffersBuilt = true;
    return true;
}

bool CPolyObject::Update(const math::Matrix& view, const math::Matrix& projection, float milliseconds) {
    if (!m_buffersBuilt || m_vertexBuffer == nullptr || !m_vertexBuffer->IsCreated())
        return true;
    m_meshes.UpdateUVScroll(milliseconds);
    if (!RefillLostBuffers())
        return false;
    const math::Matrix scale{{{m_scale[0], 0, 0, 0}, {0, m_scale[1], 0, 0}, {0, 0, m_scale[2], 0}, {0, 0, 0, 1}}};
    // Scale is the left factor, so it acts along the model's own axes before the rotation turns
    // them.
    math::MatrixMultiply(scale, m_rotation, &m_world);
    FinishPlacement(view, projection);
    m_meshes.ComputeDepths(view);
    return true;
}

// The meshes hold copies of the colours and alpha, so a change on the model reaches them only at
// the next call.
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

void CPolyObject::AddToDrawList(CDrawInstanceList& list) {
    if (CanDraw())
        m_meshes.AddToDrawList(list);
}

bool CPolyObject::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    // A pass with nothing to draw counts as success and leaves the device untouched.
    if (pass < kPassOpaque || pass > kPassAdditive || !CanDraw() || !m_meshes.AnyInPass(pass))
        return true;
    if (!SetBuffers())
        return false;
    CDrawInstanceList list = m_meshes.AsDrawList();
    if (pass == kPassTranslucent || pass == kPassAdditive) {
        // Translucent meshes first lay down their depth, colour writes off.
        if (!engine->SetColourWrite(false))
            return false;
        const bool depthOk = list.Draw(kPassDepthOnly, renderer, engine);
        // Colour writes are switched back on before the depth result is looked at, so a failed
        // depth pass does not leave them off.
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
    if (!SetBuffers())
        return false;
    return m_meshes.DrawShadowCasters(nullptr, shadowMap, m_world, m_vertexBuffer);
}

bool CPolyObject::GetCasterSphere(CSphereVolume& sphere) const {
    // The alpha test is exact: at 0.99 the model already gives no sphere. The size test guards the
    // shared index below.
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
    // The bits of k choose the corner: 5 takes maximum x, minimum y and maximum z. Measuring the
    // placed corners keeps the radius right under uneven scale: a box from -1 to 1 needs about
    // 1.73, and about 3.32 when x is scaled by 3.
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

}  // namespace sealengine
