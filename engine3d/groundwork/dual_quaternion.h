#pragma once

#include "engine3d/groundwork/sqt.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// A rigid transform as a unit dual quaternion: real = the rotation q, dual =
// 1/2 (t * q) with t the translation as (tx, ty, tz, 0). Bones keep their
// world transforms so: concatenating two is one product, and the matrix
// needs no trigonometry. Nothing renormalises.
class CDualQuaternion {
public:
    // The identity.
    CDualQuaternion() = default;
    explicit CDualQuaternion(const CSQT& sqt);
    virtual ~CDualQuaternion() = default;

    // a * b: applied to a point, b acts first, then a; a bone's world
    // transform is Multiply(parent world, local).
    static CDualQuaternion Multiply(const CDualQuaternion& a, const CDualQuaternion& b);

    math::Quaternion m_real{0.0f, 0.0f, 0.0f, 1.0f};
    math::Quaternion m_dual{0.0f, 0.0f, 0.0f, 0.0f};
};

// The Hamilton product a * b of quaternions stored (x, y, z, w).
math::Quaternion QuaternionProduct(const math::Quaternion& a, const math::Quaternion& b);

// The rotation matrix of the real part with the translation 2 (d * q*) in the
// last row (row-vector convention).
math::Matrix DualQuaternionToMatrix(const CDualQuaternion& dq);

}  // namespace sealengine
