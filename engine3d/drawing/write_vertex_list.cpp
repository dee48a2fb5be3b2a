/*
 * Welds equal vertices into a numbered list and writes that list as a packed byte stream. Find
 * gives each distinct vertex its position, which stays the same until Clear, and WriteVertices
 * emits the vertices in that order. The size function and the writer must agree on the layout for
 * every combination of flags, so a change to one needs the same change in the other.
 */
#include "engine3d/drawing/write_vertex_list.h"

#include <cstring>

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/poly_vertex.h"

namespace sealengine {

// Offers the current count as the new vertex's position. If an equal vertex is already in the map,
// emplace changes nothing and the older position is returned; otherwise the vertex is appended at
// exactly that position.
int CWriteVertexList::Find(const CWriteVertex& vertex) {
    const auto [found, added] = m_map.emplace(vertex, static_cast<int>(m_vertices.size()));
    if (added)
        m_vertices.push_back(vertex);
    return found->second;
}

// Both go together, because the map's values are positions in the vector.
void CWriteVertexList::Clear() {
    m_vertices.clear();
    m_map.clear();
}

// The fixed 36 bytes are position 12, normal 12, colour 4 and first UVs 8. The third UV set costs
// 12 because it brings the second colour with it, and skinning costs 4 slot bytes plus 16 for
// weights. With every flag set a vertex takes 88 bytes.
int WrittenVertexSize(bool uv2, bool tangents, bool uv3, bool skinned) {
    return 36 + (tangents ? 12 : 0) + (uv3 ? 12 : 0) + (uv2 ? 8 : 0) + (skinned ? 20 : 0);
}

namespace {

template <typename T>
std::uint8_t* Put(std::uint8_t* out, const T& value) {
    // Copying bytes puts no alignment demand on the output pointer.
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

std::uint8_t* PutFloats(std::uint8_t* out, float a, float b, float c) {
    out = Put(out, a);
    out = Put(out, b);
    return Put(out, c);
}

}  // namespace

// The buffer must hold the list's count times WrittenVertexSize for the same flags; nothing here
// checks its end.
std::uint8_t* WriteVertices(const CWriteVertexList& list, std::uint8_t* out, const CPolyData& model, bool uv2,
                            bool tangents, bool uv3, bool skinned) {
    const auto& vertices = model.GetVertices();
    const auto& normals = model.GetNormals();
    const auto& tangentTable = model.GetTangents();
    const CPolyVertex empty;
    for (const CWriteVertex& written : list.m_vertices) {
        const CPolyVertex& corner = written.m_source != nullptr ? *written.m_source : empty;
        // A vertex without a source is forced to -1 here, so it writes zeros whatever indices a
        // default corner holds.
        const int v = written.m_source != nullptr ? corner.m_vertexIndex : -1;
        const int n = written.m_source != nullptr ? corner.m_normalIndex : -1;
        const bool vertexValid = v >= 0 && static_cast<std::size_t>(v) < vertices.size();
        if (vertexValid)
            out = PutFloats(out, vertices[v].x, vertices[v].y, vertices[v].z);
        else
            out = PutFloats(out, 0, 0, 0);
        if (n >= 0 && static_cast<std::size_t>(n) < normals.size())
            out = PutFloats(out, normals[n].nx, normals[n].ny, normals[n].nz);
        else
            out = PutFloats(out, 0, 0, 0);
        if (tangents) {
            // Tangents are looked up by vertex index but checked against their own table, which
            // may be shorter than the vertex table.
            if (v >= 0 && static_cast<std::size_t>(v) < tangentTable.size())
                out = PutFloats(out, tangentTable[v].x, tangentTable[v].y, tangentTable[v].z);
            else
                out = PutFloats(out, 0, 0, 0);
        }
        out = Put(out, corner.m_colour);
        // An extra byte of 0x80 is written as 0x80000000, leaving the colour part zero.
        if (uv3)
            out = Put(out, static_cast<std::uint32_t>(corner.m_extra) << 24);
        out = Put(out, corner.m_uv[0][0]);
        out = Put(out, corner.m_uv[0][1]);
        if (uv2) {
            out = Put(out, corner.m_uv[1][0]);
            out = Put(out, corner.m_uv[1][1]);
        }
        if (uv3) {
            out = Put(out, corner.m_uv[2][0]);
            out = Put(out, corner.m_uv[2][1]);
        }
        if (skinned) {
            for (std::size_t i = 0; i < 4; ++i)
                *out++ = i < written.m_boneSlots.size() ? static_cast<std::uint8_t>(written.m_boneSlots[i]) : 0;
            // Without weights the vertex follows its first slot entirely. With weights 0.6 and 0.4
            // the defaults are replaced and 0.6, 0.4, 0, 0 is written.
            float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
            if (vertexValid && !vertices[v].m_boneWeights.empty())
                for (std::size_t i = 0; i < 4; ++i)
                    weights[i] = i < vertices[v].m_boneWeights.size() ? vertices[v].m_boneWeights[i] : 0.0f;
            for (float w : weights)
                out = Put(out, w);
        }
    }
    return out;
}

}  // namespace sealengine
