#pragma once

#include <vector>

namespace sealengine {

class CPolyVertex;

// One vertex as the device will hold it: the model corner it is written from
// and the palette slots of the corner's bones. Corners equal in every written
// attribute (and in their slots) are one vertex.
class CWriteVertex {
public:
    CWriteVertex() = default;
    explicit CWriteVertex(const CPolyVertex* source) : m_source(source) {}
    virtual ~CWriteVertex() = default;
    CWriteVertex(const CWriteVertex&) = default;
    CWriteVertex& operator=(const CWriteVertex&) = default;
    CWriteVertex(CWriteVertex&&) = default;
    CWriteVertex& operator=(CWriteVertex&&) = default;

    // May be null: then it reads as vertex and normal index -1 and zeros.
    const CPolyVertex* m_source = nullptr;
    std::vector<int> m_boneSlots;
};

// The welding order: vertex index, normal index (signed), colour, extra byte
// (unsigned), the six UV floats, then the slot lists (shorter first, else the
// first differing slot).
bool WriteVertexLess(const CWriteVertex& a, const CWriteVertex& b);

struct WriteVertexOrder {
    bool operator()(const CWriteVertex& a, const CWriteVertex& b) const { return WriteVertexLess(a, b); }
};

}  // namespace sealengine
