#pragma once

#include <cstdint>

namespace sealengine {

// One corner of a built model's face: which model vertex and normal record
// it uses, the vertex's first four bones, the corner colour, three UV pairs
// (v already shifted by 1.0) and the extra byte written as a second colour's alpha.
class CPolyVertex {
public:
    CPolyVertex() = default;
    virtual ~CPolyVertex() = default;
    CPolyVertex(const CPolyVertex&) = default;
    CPolyVertex& operator=(const CPolyVertex&) = default;

    int m_vertexIndex = -1;
    int m_normalIndex = -1;
    int m_boneIndices[4] = {-1, -1, -1, -1};
    std::uint32_t m_colour = 0;
    float m_uv[3][2] = {};  // [set][u, v]
    std::uint8_t m_extra = 0;
};

}  // namespace sealengine
