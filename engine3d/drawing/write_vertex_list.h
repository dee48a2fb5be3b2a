#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine3d/drawing/write_vertex.h"

namespace sealengine {

class CPolyData;

// The welded vertices of one drawable in output order, and the map that finds
// a vertex's position by its identity.
class CWriteVertexList {
public:
    CWriteVertexList() = default;
    virtual ~CWriteVertexList() = default;
    CWriteVertexList(const CWriteVertexList&) = delete;
    CWriteVertexList& operator=(const CWriteVertexList&) = delete;

    // The position of an equal vertex already in the list, else appends it.
    int Find(const CWriteVertex& vertex);
    void Clear();
    int GetCount() const { return static_cast<int>(m_vertices.size()); }

    std::vector<CWriteVertex> m_vertices;
    std::map<CWriteVertex, int, WriteVertexOrder> m_map;
};

// Bytes of one written vertex for the layout flags.
int WrittenVertexSize(bool uv2, bool tangents, bool uv3, bool skinned);

// Writes every vertex of the list in order, packed: position, normal,
// tangent (with tangents), colour, second colour holding the extra byte as
// its alpha (with the third UV set), first UVs, second UVs (with uv2), third
// UVs (with uv3), and when skinned four slot bytes and four weights (1, 0, 0,
// 0 for a vertex without weights; bones past the fourth are dropped). A
// model index outside its table writes zeros. Returns the byte after the
// last one written.
std::uint8_t* WriteVertices(const CWriteVertexList& list, std::uint8_t* out, const CPolyData& model, bool uv2,
                            bool tangents, bool uv3, bool skinned);

}  // namespace sealengine
