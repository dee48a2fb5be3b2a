/*
 * Holds the meshes of one model and does the work they share. Create turns each source mesh that
 * has faces into a CMesh, picks its materials and assigns positions in one common vertex list; the
 * index writers depend on those positions and on the order of the meshes. Before drawing, the
 * Apply methods, ComputeDepths and SetDrawParams write colours, depth, buffers and matrices into
 * the meshes, which use them in their own methods. The list owns a reference to each mesh.
 */
#include "engine3d/drawing/drawables/mesh_list.h"

#include <cmath>

#include "engine3d/groundwork/keyframe.h"
#include "engine3d/drawing/drawables/material_list.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/poly_mesh.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/shadow_map.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

CMeshList::~CMeshList() {
    Clear();
}

void CMeshList::Clear() {
    m_vertexList.Clear();
    for (CMesh* mesh : m_meshes)
        mesh->Release();
    m_meshes.clear();
}

bool CMeshList::Create(const CPolyData& model, const CMaterialList& materials, bool skinned, bool withBounds) {
    Clear();
    int startIndex = 0;
    for (const auto& source : model.GetMeshes()) {
        if (!source) {
            Clear();
            return ReportEngineError("%s", common::SJ("メッシュの取得に失敗しました").c_str());
        }
        // Skipped meshes take no slot, so a position in m_meshes can differ from the mesh's number
        // in the model.
        if (source->m_faces.empty())
            continue;
        // The corners point into the model's own faces instead of copying them, so those faces
        // must stay in place while the corners are read.
        std::vector<CFace> faces(source->m_faces.size());
        for (std::size_t f = 0; f < faces.size(); ++f)
            for (int c = 0; c < 3; ++c)
                faces[f].m_corners[c].m_source = &source->m_faces[f].m_corners[c];

        CMaterial* material = materials.Find(source->m_materialIndex);
        if (material != nullptr && material->m_multi != 0 && !material->m_subMaterials.empty())
            material = material->GetSubMaterial(source->m_subMaterialIndex);
        CMaterial* secondLayer = nullptr;
        if (source->m_usesUV3 && material != nullptr) {
            // Two layers: the first two sub-materials of a multi-material,
            // else of the material under the mesh's index.
            const CMaterial* layers = material;
            // For example, a mesh picks sub-material 1 of a multi-material with two plain
            // sub-materials. The pick has no layers of its own, so the search returns to the
            // parent, whose sub-materials 0 and 1 become the base and the second layer.
            if (material->m_multi == 0 || material->m_subMaterials.empty())
                layers = materials.Find(source->m_materialIndex);
            if (layers == nullptr || layers->m_subMaterials.empty()) {
                material = nullptr;
            } else {
                material = layers->m_subMaterials[0].get();
                secondLayer = layers->m_subMaterials.size() > 1 ? layers->m_subMaterials[1].get() : nullptr;
            }
        }
        if (material == nullptr) {
            Clear();
            return ReportEngineError(common::SJ("メッシュ【 %s 】にマテリアルが存在しません").c_str(),
                                     source->m_name.c_str());
        }
        auto* mesh = new CMesh;
        if (!mesh->Create(material, secondLayer, faces, startIndex, model, skinned, source.get())) {
            // Not in m_meshes yet, so Clear wouldn't release it.
            mesh->Release();
            Clear();
            return ReportEngineError("%s", common::SJ("メッシュの作成に失敗しました").c_str());
        }
        m_meshes.push_back(mesh);
        // Three indices a face: a first mesh of 10 faces starts at 0 and the next at 30.
        // WriteIndices16 and WriteIndices32 must go through meshes and faces in this same order.
        startIndex += 3 * mesh->m_facePack.GetFaceCount();
    }
    if (withBounds)
        ComputeBounds(model);
    AssignVertices();
    return true;
}

void CMeshList::ComputeBounds(const CPolyData& model) {
    for (CMesh* mesh : m_meshes) {
        mesh->m_bounds = CClipBox();
        mesh->m_facePack.ExtendBounds(mesh->m_bounds, model);
        mesh->m_boundsValid = true;
    }
}

// The centre is that of the box in model space. ComputeDepths reads it, so this must run first.
void CMeshList::ComputeCentres(const CPolyData& model) {
    for (CMesh* mesh : m_meshes) {
        CClipBox box;
        mesh->m_facePack.ExtendBounds(box, model);
        mesh->m_centre = box.GetCenter();
    }
}

// Transforms the centre as a row vector and keeps only z and w. With an identity matrix whose
// m[3][2] is 10, a centre at z 5 gets 15 / 1 = 15. When w is 0, z is used undivided.
void CMeshList::ComputeDepths(const math::Matrix& view) {
    for (CMesh* mesh : m_meshes) {
        const math::Vector3& c = mesh->m_centre;
        const float z = c.x * view.m[0][2] + c.y * view.m[1][2] + c.z * view.m[2][2] + view.m[3][2];
        const float w = c.x * view.m[0][3] + c.y * view.m[1][3] + c.z * view.m[2][3] + view.m[3][3];
        mesh->m_depth = w != 0.0f ? z / w : z;
    }
}

// Clearing first makes positions start from the beginning again. One list serves all the meshes,
// so equal vertices are shared between meshes too.
void CMeshList::AssignVertices() {
    m_vertexList.Clear();
    for (CMesh* mesh : m_meshes)
        mesh->m_facePack.AssignIndices(m_vertexList);
}

int CMeshList::IndexCount() const {
    int count = 0;
    for (const CMesh* mesh : m_meshes)
        count += 3 * mesh->m_facePack.GetFaceCount();
    return count;
}

// Returns the place after the last index written. The caller must provide room for IndexCount()
// entries, and a position above 65535 would lose its upper bits.
std::uint16_t* CMeshList::WriteIndices16(std::uint16_t* out) const {
    for (const CMesh* mesh : m_meshes)
        for (const CFace& face : mesh->m_facePack.m_faces)
            for (const int index : face.m_indices)
                *out++ = static_cast<std::uint16_t>(index);
    return out;
}

std::uint32_t* CMeshList::WriteIndices32(std::uint32_t* out) const {
    for (const CMesh* mesh : m_meshes)
        for (const CFace& face : mesh->m_facePack.m_faces)
            for (const int index : face.m_indices)
                *out++ = static_cast<std::uint32_t>(index);
    return out;
}

// Replaces the caller's pointer after releasing the old buffer. The flag turns true from 65536
// vertices; with 65535 the highest position is 65534. The indices still have to be written with
// WriteIndexBuffer.
bool CMeshList::RemakeIndexBuffer(IGraphEngine* engine, int vertexCount, IIndexBuffer*& buffer) const {
    if (buffer)
        buffer->Release();
    buffer = engine->CreateIndexBuffer();
    return buffer != nullptr && buffer->Create(IndexCount(), vertexCount > 65535);
}

bool CMeshList::WriteIndexBuffer(IIndexBuffer* buffer) const {
    if (buffer == nullptr)
        return false;
    void* out = buffer->Lock();
    if (out == nullptr)
        return false;
    if (buffer->Is16Bit())
        WriteIndices16(static_cast<std::uint16_t*>(out));
    else
        WriteIndices32(static_cast<std::uint32_t*>(out));
    return buffer->Unlock();
}

void CMeshList::UpdateUVScroll(float milliseconds) {
    for (CMesh* mesh : m_meshes) {
        if (mesh->m_source == nullptr)
            continue;
        for (int k = 0; k < 2; ++k) {
            const float speed = mesh->m_source->m_uvScroll[k];
            if (speed == 0.0f)
                continue;
            float& offset = mesh->m_uvScroll[k];
            // Speeds count whole texture repeats a second: 500 ms at speed 0.5 adds 0.25.
            offset += milliseconds * speed * 0.001f;
            // Drops whole repeats, so the offset stays small and keeps its precision: 1.25 becomes
            // 0.25, while -0.25 and -1.25 both become 0.75.
            if (offset >= 1.0f)
                offset = offset - std::trunc(offset);
            else if (offset < 0.0f)
                offset = 1.0f - (std::trunc(offset) - offset);
        }
    }
}

bool CMeshList::UsesSecondUVSet() const {
    for (const CMesh* mesh : m_meshes)
        if (mesh->m_usesUV2)
            return true;
    return false;
}

bool CMeshList::UsesThirdUVSet() const {
    for (const CMesh* mesh : m_meshes)
        if (mesh->m_usesUV3)
            return true;
    return false;
}

bool CMeshList::AnyInPass(int pass) const {
    for (const CMesh* mesh : m_meshes)
        if (mesh->InPass(pass))
            return true;
    return false;
}

bool CMeshList::AnyShadowCaster() const {
    for (const CMesh* mesh : m_meshes)
        if (mesh->IsShadowCaster())
            return true;
    return false;
}

// Draws each pack's index range directly instead of through CMesh::Draw, so no material, pass
// state, index buffer or stream is set here.
bool CMeshList::DrawShadowCasters(const std::vector<math::Matrix>* skinMatrices, CShadowMap* shadowMap,
                                  const math::Matrix& world, IVertexBuffer* vertexBuffer) const {
    for (const CMesh* mesh : m_meshes) {
        if (!mesh->IsShadowCaster())
            continue;
        const CFacePack& pack = mesh->m_facePack;
        if (!shadowMap->SetCasterTransform(skinMatrices, world, mesh->m_skinned, &pack.m_palette))
            return false;
        if (!vertexBuffer->DrawIndexedTriangleList(0, pack.m_lowestVertex, pack.m_vertexRange, pack.m_startIndex,
                                                   pack.GetFaceCount()))
            return false;
    }
    return true;
}

// Stores the pointers without copying what they point at, so matrices and buffers must stay valid
// until the meshes have been drawn.
void CMeshList::SetDrawParams(bool translucentDepthPass, IVertexBuffer* vertexBuffer, bool normalMaps, bool shadowOn,
                              bool edgeOn, const math::Matrix* world, const math::Matrix* worldViewProjection,
                              const std::vector<math::Matrix>* skinMatrices, IIndexBuffer* indexBuffer) {
    for (CMesh* mesh : m_meshes) {
        mesh->m_translucentDepthPass = translucentDepthPass;
        mesh->m_vertexBuffer = vertexBuffer;
        mesh->m_normalMapsOn = normalMaps;
        mesh->m_shadowOn = shadowOn;
        mesh->m_edgeOn = edgeOn;
        mesh->m_world = world;
        mesh->m_worldViewProjection = worldViewProjection;
        mesh->m_skinMatrices = skinMatrices;
        mesh->m_indexBuffer = indexBuffer;
    }
}

void CMeshList::AddToDrawList(CDrawInstanceList& list) const {
    for (CMesh* mesh : m_meshes)
        if (mesh->m_facePack.GetFaceCount() > 0)
            list.m_list.push_back(mesh);
}

CDrawInstanceList CMeshList::AsDrawList() const {
    CDrawInstanceList list;
    list.m_list.assign(m_meshes.begin(), m_meshes.end());
    return list;
}

namespace {

// The pointer leads into the table and holds only while the entry stays there; null means no track
// has that name.
template <typename Key>
const std::vector<Key>* FindTrack(const std::map<std::string, std::vector<Key>>& table, const std::string& name) {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

}  // namespace

// Starts from the object's colour each time, so repeated calls don't build up: object red 0.5 with
// track red 0.5 gives 0.25 on every call.
void CMeshList::ApplyMeshMulDiffuse(const CMotionData* data, float frame, const CFrameMulColor& object) {
    for (CMesh* mesh : m_meshes) {
        CFrameMulColor colour = object;
        if (const auto* track = data ? FindTrack(data->m_meshMulDiffuse, mesh->m_name) : nullptr) {
            const CFrameMulColor value = InterpolateMulColor(*track, frame);
            colour = {object.r * value.r, object.g * value.g, object.b * value.b, object.a * value.a};
        }
        mesh->m_mulColour[0] = colour.r;
        mesh->m_mulColour[1] = colour.g;
        mesh->m_mulColour[2] = colour.b;
        mesh->m_mulColour[3] = colour.a;
    }
}

void CMeshList::ApplyMeshAddAmbient(const CMotionData* data, float frame, const CFrameAddColor& object) {
    for (CMesh* mesh : m_meshes) {
        CFrameAddColor colour = object;
        if (const auto* track = data ? FindTrack(data->m_meshAddAmbient, mesh->m_name) : nullptr)
            colour = Add(object, InterpolateAddColor(*track, frame));
        mesh->m_addColour[0] = colour.r;
        mesh->m_addColour[1] = colour.g;
        mesh->m_addColour[2] = colour.b;
        mesh->m_addColour[3] = colour.a;
    }
}

// The factor decides the passes in CMesh::InPass, so set it before AnyInPass, AnyShadowCaster or
// drawing; a new mesh has factor 0 and stays undrawn until then.
void CMeshList::ApplyMeshMulAlpha(const CMotionData* data, float frame, float object) {
    for (CMesh* mesh : m_meshes) {
        float alpha = object;
        if (const auto* track = data ? FindTrack(data->m_meshMulAlpha, mesh->m_name) : nullptr)
            alpha = object * InterpolateMulAlpha(*track, frame).alpha;
        mesh->m_alphaFactor = alpha;
    }
}

// Without a track the frame goes back to 0. An index past the last texture is settled by
// CMaterial::GetTexture, which takes the first.
void CMeshList::ApplyMeshTextureAnime(const CMotionData* data, float frame) {
    for (CMesh* mesh : m_meshes) {
        int index = 0;
        if (const auto* track = data ? FindTrack(data->m_meshTextureAnime, mesh->m_name) : nullptr)
            index = InterpolateIndex(*track, frame).index;
        mesh->m_textureFrame = index;
    }
}

}  // namespace sealengine
