#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/groundwork/frame_add_color.h"
#include "engine3d/groundwork/frame_mul_color.h"
#include "engine3d/drawing/drawables/mesh.h"
#include "engine3d/drawing/write_vertex_list.h"

class IGraphEngine;

namespace sealengine {

class CDrawInstanceList;
class CMaterialList;
class CMotionData;
class CShadowMap;

// The drawing meshes of one drawable over one shared vertex list: builds
// them from the model, writes the index buffer, keeps bounds, centres and
// depths, scrolls UVs and applies a motion's per-mesh tracks.
class CMeshList {
public:
    CMeshList() = default;
    virtual ~CMeshList();
    CMeshList(const CMeshList&) = delete;
    CMeshList& operator=(const CMeshList&) = delete;

    // One mesh per model mesh with faces (materials chosen by index,
    // sub-material and third-UV layers), start indices running on, then
    // bounds (when asked) and the shared vertices. Failures are reported.
    bool Create(const CPolyData& model, const CMaterialList& materials, bool skinned, bool withBounds);
    void Clear();
    void ComputeBounds(const CPolyData& model);
    void ComputeCentres(const CPolyData& model);
    // Each mesh's centre through the view: z / w (z when w is 0).
    void ComputeDepths(const math::Matrix& view);
    void AssignVertices();
    int IndexCount() const;
    std::uint16_t* WriteIndices16(std::uint16_t* out) const;
    std::uint32_t* WriteIndices32(std::uint32_t* out) const;
    // Makes a new index buffer for every mesh's indices in place of `buffer`
    // (released first; null when it cannot be made): 32-bit indices past
    // 65,535 vertices, which 16-bit ones cannot all name.
    bool RemakeIndexBuffer(IGraphEngine* engine, int vertexCount, IIndexBuffer*& buffer) const;
    // Writes every mesh's indices into the buffer in its index width; false
    // when there is no buffer or it cannot be locked.
    bool WriteIndexBuffer(IIndexBuffer* buffer) const;
    // Moves each scrolling offset on by ms x speed / 1000, kept in [0, 1].
    void UpdateUVScroll(float milliseconds);
    bool UsesSecondUVSet() const;
    bool UsesThirdUVSet() const;
    bool AnyInPass(int pass) const;
    bool AnyShadowCaster() const;
    // Draws every caster mesh's faces into the shadow map (the buffers'
    // indices already set); false at the first failure.
    bool DrawShadowCasters(const std::vector<math::Matrix>* skinMatrices, CShadowMap* shadowMap,
                           const math::Matrix& world, IVertexBuffer* vertexBuffer) const;
    void SetDrawParams(bool translucentDepthPass, IVertexBuffer* vertexBuffer, bool normalMaps, bool shadowOn,
                       bool edgeOn, const math::Matrix* world, const math::Matrix* worldViewProjection,
                       const std::vector<math::Matrix>* skinMatrices, IIndexBuffer* indexBuffer);
    // Appends every mesh that has faces.
    void AddToDrawList(CDrawInstanceList& list) const;

    // The motion's track named like each mesh, evaluated at the frame, applied
    // over the object's value; a mesh without a track takes the object's value.
    void ApplyMeshMulDiffuse(const CMotionData* data, float frame, const CFrameMulColor& object);
    void ApplyMeshAddAmbient(const CMotionData* data, float frame, const CFrameAddColor& object);
    void ApplyMeshMulAlpha(const CMotionData* data, float frame, float object);
    void ApplyMeshTextureAnime(const CMotionData* data, float frame);

    // A list of the meshes as drawables, for CDrawInstanceList::Draw.
    CDrawInstanceList AsDrawList() const;

    std::vector<CMesh*> m_meshes;
    CWriteVertexList m_vertexList;
};

}  // namespace sealengine
