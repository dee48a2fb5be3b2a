#pragma once

#include "engine3d/resources/poly_vertex.h"

namespace sealengine {

// A triangle of a built model, corners in drawing winding.
class CPolyFace {
public:
    CPolyFace() = default;
    virtual ~CPolyFace() = default;
    CPolyFace(const CPolyFace&) = default;
    CPolyFace& operator=(const CPolyFace&) = default;

    CPolyVertex m_corners[3];
};

}  // namespace sealengine
