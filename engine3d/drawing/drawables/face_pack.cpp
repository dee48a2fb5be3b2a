/*
 * Holds a group of triangles drawn with one call, together with the bone palette they are skinned
 * with. Create copies the faces and numbers the bones, AssignIndices then places the corners in
 * the shared vertex list, and Draw uses the resulting vertex range. A new Create discards the
 * assigned range, so AssignIndices has to follow it again.
 */
#include "engine3d/drawing/drawables/face_pack.h"

#include <algorithm>
#include <climits>

#include "engine3d/resources/poly_data.h"
#include "engine3d/groundwork/clip_box.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/write_vertex_list.h"
#include "foundation/contracts/device_object_interfaces.h"

namespace sealengine {

void CFacePack::Clear() {
    m_faces.clear();
    m_boneSlots.clear();
    m_palette.clear();
    m_startIndex = 0;
    m_lowestVertex = 0;
    m_vertexRange = 0;
}

bool CFacePack::Create(const std::vector<CFace>& faces, bool skinned, const std::vector<int>& meshBones,
                       const CPolyData& model, int startIndex) {
    Clear();
    m_faces = faces;
    // Slots follow first appearance and repeats are skipped: bones 7, 3, 7 give 7 slot 0 and 3
    // slot 1.
    for (const int bone : meshBones)
        if (m_boneSlots.find(bone) == m_boneSlots.end()) {
            // The size is read before the insertion, because indexing the map adds the entry and
            // would count it.
            const int slot = static_cast<int>(m_boneSlots.size());
            m_boneSlots[bone] = slot;
        }
    if (skinned) {
        // The slot table below has room for bones 0 to 1023 only: a weight
        // whose bone is unknown (-1) or a larger skeleton cannot be skinned.
        std::vector<int> table(kBoneTableSize, -1);
        // Palette and table are inverses: for bones 7 and 3 the palette is {7, 3}, while table[7]
        // is 0 and table[3] is 1.
        m_palette.assign(m_boneSlots.size(), -1);
        for (const auto& [bone, slot] : m_boneSlots) {
            if (bone < 0 || bone >= kBoneTableSize) {
                // A failure empties the whole pack, so no half-numbered faces remain to be drawn.
                Clear();
                return false;
            }
            m_palette[static_cast<std::size_t>(slot)] = bone;
            table[static_cast<std::size_t>(bone)] = slot;
        }
        const auto& vertices = model.GetVertices();
        for (CFace& face : m_faces)
            for (CWriteVertex& corner : face.m_corners) {
                // The copied corners may bring slots from elsewhere, and the new ones are
                // appended.
                corner.m_boneSlots.clear();
                if (corner.m_source == nullptr)
                    continue;
                const int v = corner.m_source->m_vertexIndex;
                if (v < 0 || static_cast<std::size_t>(v) >= vertices.size()) {
                    Clear();
                    return false;
                }
                for (const int bone : vertices[static_cast<std::size_t>(v)].m_boneIndices) {
                    if (bone < 0 || bone >= kBoneTableSize) {
                        Clear();
                        return false;
                    }
                    // The slots keep the order of the vertex's bones. meshBones must name every
                    // bone used here, since one it leaves out gets -1.
                    corner.m_boneSlots.push_back(table[static_cast<std::size_t>(bone)]);
                }
            }
    }
    m_startIndex = startIndex;
    return true;
}

void CFacePack::AssignIndices(CWriteVertexList& list) {
    int lowest = INT_MAX, highest = INT_MIN;
    for (CFace& face : m_faces)
        for (int c = 0; c < 3; ++c) {
            const int position = list.Find(face.m_corners[c]);
            face.m_indices[c] = position;
            lowest = std::min(lowest, position);
            highest = std::max(highest, position);
        }
    // Without faces the two limits still hold their start values, and their difference would
    // overflow.
    if (m_faces.empty()) {
        m_lowestVertex = 0;
        m_vertexRange = 0;
        return;
    }
    m_lowestVertex = lowest;
    // Both ends count: positions 12 to 19 give a range of 8.
    m_vertexRange = highest - lowest + 1;
}

void CFacePack::ExtendBounds(CClipBox& box, const CPolyData& model) const {
    const auto& vertices = model.GetVertices();
    for (const CFace& face : m_faces)
        for (const CWriteVertex& corner : face.m_corners) {
            if (corner.m_source == nullptr)
                continue;
            const int v = corner.m_source->m_vertexIndex;
            // Create checks vertex numbers only for skinned packs, so a bad one can get this far;
            // it is left out of the box.
            if (v < 0 || static_cast<std::size_t>(v) >= vertices.size())
                continue;
            const auto& p = vertices[static_cast<std::size_t>(v)];
            box.Add(p.x, p.y, p.z);
        }
}

bool CFacePack::Draw(CDrawParam& param, CRenderer* renderer, IVertexBuffer* buffer) const {
    // Set before BeginShader, which receives the block. The pointer leads into this pack, so the
    // pack must outlive the block's use.
    if (param.m_skinned)
        param.m_boneIndexList = &m_palette;
    if (renderer == nullptr || renderer->GetShader() == nullptr || !renderer->BeginShader(param))
        return false;
    return buffer->DrawIndexedTriangleList(0, m_lowestVertex, m_vertexRange, m_startIndex, GetFaceCount());
}

}  // namespace sealengine
