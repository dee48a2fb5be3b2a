/*
 * Owns the device buffers, materials, meshes and counted model reference behind a placed model.
 * Materials and meshes come first, then HoldModel, then CreateBuffers, which takes its vertex
 * count from the mesh list. Each frame FinishPlacement completes a world matrix that already holds
 * scale and rotation, and drawing asks CanDraw before SetBuffers.
 */
#include "engine3d/drawing/drawables/model_object.h"

#include "engine3d/resources/poly_data.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

// A derived destructor may have run ReleaseModel already; the pointers are null by then, so
// nothing is released twice.
CModelObject::~CModelObject() {
    ReleaseModel();
}

void CModelObject::ReleaseModel() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_usesUV2 = false;
    // The meshes point into the model: they go before its reference.
    m_meshes.Clear();
    m_materials.Clear();
    if (m_model)
        m_model->Release();
    m_model = nullptr;
    // Makes CanDraw refuse until a later build succeeds.
    m_buffersBuilt = false;
}

// Overwrites the pointer without releasing an earlier model, so ReleaseModel comes first; null is
// not accepted.
void CModelObject::HoldModel(CPolyData* model) {
    m_model = model;
    m_model->AddRef();
}

bool CModelObject::WriteVertexData() {
    if (m_vertexBuffer == nullptr || m_model == nullptr)
        return false;
    auto* out = static_cast<std::uint8_t*>(m_vertexBuffer->Lock());
    if (out == nullptr)
        return false;
    // The layout written here has to match the element kinds given to CreateBuffers.
    WriteVertices(m_meshes.m_vertexList, out, *m_model, m_usesUV2, m_normalMaps, m_usesUV3 && !m_skinned, m_skinned);
    return m_vertexBuffer->Unlock();
}

bool CModelObject::WriteIndexData() {
    return m_meshes.WriteIndexBuffer(m_indexBuffer);
}

bool CModelObject::CreateBuffers(IGraphEngine* engine, const std::vector<std::uint32_t>& kinds) {
    const int vertexCount = m_meshes.m_vertexList.GetCount();
    if (vertexCount > 0) {
        if (m_vertexBuffer)
            m_vertexBuffer->Release();
        m_vertexBuffer = engine->CreateVertexBuffer();
        if (m_vertexBuffer == nullptr ||
            !m_vertexBuffer->Create(vertexCount, kinds.data(), static_cast<int>(kinds.size()), false))
            return false;
    }
    if (!m_meshes.RemakeIndexBuffer(engine, vertexCount, m_indexBuffer))
        return false;
    return WriteVertexData() && WriteIndexData();
}

// The vertex buffer must exist, as CMotionObject::Skin checks beforehand; a missing index buffer
// is passed over.
bool CModelObject::RefillLostBuffers() {
    if (!m_vertexBuffer->IsFilled() && !WriteVertexData())
        return false;
    if (m_indexBuffer != nullptr && !m_indexBuffer->IsFilled() && !WriteIndexData())
        return false;
    return true;
}

void CModelObject::FinishPlacement(const math::Matrix& view, const math::Matrix& projection) {
    // Multiplies in place, so m_world must be built afresh before each call or the translation
    // adds up. With scale 2 and position x 5, a point at x 1 lands at 7.
    math::MatrixMultiplyInPlace(&m_world, math::MatrixTranslation({m_position[0], m_position[1], m_position[2]}));
    math::MatrixMultiply(m_world, view, &m_worldViewProjection);
    math::MatrixMultiplyInPlace(&m_worldViewProjection, projection);
    m_depth = math::Vec3TransformCoord(view, {m_position[0], m_position[1], m_position[2]}).z;
}

bool CModelObject::CanDraw() const {
    return m_buffersBuilt && m_materials.IsReady() && m_vertexBuffer != nullptr && m_vertexBuffer->IsCreated() &&
           m_vertexBuffer->IsFilled();
}

bool CModelObject::SetBuffers() {
    return m_indexBuffer != nullptr && m_indexBuffer->SetIndices() && m_vertexBuffer->SetStream();
}

bool CModelObject::IsTranslucent() {
    for (CMesh* mesh : m_meshes.m_meshes)
        if (mesh->IsTranslucent())
            return true;
    return false;
}

std::uintptr_t CModelObject::GetSortKey(int stage) {
    // The first non-zero key in mesh order stands for the whole model: keys 0, 7, 9 give 7.
    for (CMesh* mesh : m_meshes.m_meshes)
        if (const std::uintptr_t key = mesh->GetSortKey(stage))
            return key;
    return 0;
}

}  // namespace sealengine
