#pragma once

#include "engine3d/drawing/write_vertex.h"

namespace sealengine {

// A triangle of a drawing mesh: three corners in winding order, each standing
// for a model corner with its palette slots, and their positions in the
// drawable's shared vertex list (-1 until assigned).
class CFace {
public:
    CFace() = default;
    virtual ~CFace() = default;
    CFace(const CFace&) = default;
    CFace& operator=(const CFace&) = default;
    CFace(CFace&&) = default;
    CFace& operator=(CFace&&) = default;

    CWriteVertex m_corners[3];
    int m_indices[3] = {-1, -1, -1};
};

}  // namespace sealengine
