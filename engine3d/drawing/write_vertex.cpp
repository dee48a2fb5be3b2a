/*
 * Defines the strict order by which the welding map decides whether two vertices are the same.
 * Attributes are compared one after another and the first difference decides; if none differs,
 * neither vertex is less and the map treats them as one.
 */
#include "engine3d/drawing/write_vertex.h"

#include <cmath>
#include <cstdint>

#include "engine3d/resources/poly_vertex.h"

namespace sealengine {

namespace {

// Static, so the returned reference stays valid after the call. Its indices of -1 sort before
// index 0.
const CPolyVertex& Corner(const CWriteVertex& vertex) {
    static const CPolyVertex kEmpty = [] {
        CPolyVertex empty;
        empty.m_vertexIndex = -1;
        empty.m_normalIndex = -1;
        return empty;
    }();
    return vertex.m_source != nullptr ? *vertex.m_source : kEmpty;
}

// x < y, with a NaN (which a damaged file may carry) after every number and
// equal to another NaN, so the welding map keeps a strict order.
bool FloatLess(float x, float y, bool& decided) {
    // For x = NaN and y = 2 the pair is decided and the result is false, so NaN sorts last. Two
    // NaNs, or 0.0 and -0.0, stay undecided and the caller moves on.
    const bool nanX = std::isnan(x), nanY = std::isnan(y);
    decided = nanX != nanY || (!nanX && x != y);
    return nanX != nanY ? nanY : x < y;
}

}  // namespace

bool WriteVertexLess(const CWriteVertex& a, const CWriteVertex& b) {
    const CPolyVertex& p = Corner(a);
    const CPolyVertex& q = Corner(b);
    if (p.m_vertexIndex != q.m_vertexIndex)
        return p.m_vertexIndex < q.m_vertexIndex;
    if (p.m_normalIndex != q.m_normalIndex)
        return p.m_normalIndex < q.m_normalIndex;
    if (p.m_colour != q.m_colour)
        return p.m_colour < q.m_colour;
    if (p.m_extra != q.m_extra)
        return p.m_extra < q.m_extra;
    for (int set = 0; set < 3; ++set)
        for (int k = 0; k < 2; ++k) {
            bool decided = false;
            const bool less = FloatLess(p.m_uv[set][k], q.m_uv[set][k], decided);
            if (decided)
                return less;
        }
    // Settling unequal lengths first keeps the index below inside both lists.
    if (a.m_boneSlots.size() != b.m_boneSlots.size())
        return a.m_boneSlots.size() < b.m_boneSlots.size();
    for (std::size_t i = 0; i < a.m_boneSlots.size(); ++i)
        if (a.m_boneSlots[i] != b.m_boneSlots[i])
            return a.m_boneSlots[i] < b.m_boneSlots[i];
    return false;
}

}  // namespace sealengine
