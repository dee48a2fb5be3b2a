#pragma once

#include <map>
#include <vector>

#include "engine3d/drawing/drawables/face.h"

class IVertexBuffer;

namespace sealengine {

class CClipBox;
class CDrawParam;
class CPolyData;
class CRenderer;
class CWriteVertexList;

// The triangles of one drawing mesh, its bone palette and where its indices
// sit in the drawable's index buffer; drawn with one indexed call over the
// range of vertices it uses.
class CFacePack {
public:
    // Skinned corners look their bones up in a table of this many entries.
    static constexpr int kBoneTableSize = 1024;

    CFacePack() = default;
    virtual ~CFacePack() = default;
    CFacePack(const CFacePack&) = delete;
    CFacePack& operator=(const CFacePack&) = delete;

    // Copies the faces, gives the mesh's bones (ascending) slots 0, 1, ... and,
    // when skinned, fills the palette and turns each corner's bones into their
    // slots. A skinned pack fails when a bone of the mesh or of a corner lies
    // outside 0..1023 (a weight naming no bone, or a model of more bones),
    // or a corner names a vertex outside the model.
    bool Create(const std::vector<CFace>& faces, bool skinned, const std::vector<int>& meshBones,
                const CPolyData& model, int startIndex);
    void Clear();
    // Gives every corner its position in the shared list (equal vertices
    // share one) and records the lowest position and the range used.
    void AssignIndices(CWriteVertexList& list);
    // Widens the box by the model position of every corner's vertex.
    void ExtendBounds(CClipBox& box, const CPolyData& model) const;
    // Points a skinned draw at this palette, applies the parameters to the
    // renderer's shader and draws the faces.
    bool Draw(CDrawParam& param, CRenderer* renderer, IVertexBuffer* buffer) const;

    int GetFaceCount() const { return static_cast<int>(m_faces.size()); }

    std::vector<CFace> m_faces;
    std::map<int, int> m_boneSlots;
    std::vector<int> m_palette;
    int m_startIndex = 0;
    int m_lowestVertex = 0;
    int m_vertexRange = 0;
};

}  // namespace sealengine
