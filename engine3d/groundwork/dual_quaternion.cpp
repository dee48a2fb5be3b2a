/*
 * Combines rotation and translation into dual quaternions, multiplies them and converts the result
 * to a matrix. The formulas assume a unit rotation, and an error in its length carries through
 * every product.
 */
#include "engine3d/groundwork/dual_quaternion.h"

namespace sealengine {

namespace {

// Inlined into the dual-quaternion product, which bones run for every world
// transform of every frame.
inline math::Quaternion Product(const math::Quaternion& a, const math::Quaternion& b) {
    return {a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
            a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace

math::Quaternion QuaternionProduct(const math::Quaternion& a, const math::Quaternion& b) {
    return Product(a, b);
}

// Only the rotation and translation of the argument are used. A translation of (2, 0, 0) with no
// rotation gives the dual part (1, 0, 0, 0), and the conversion to a matrix doubles it back to 2.
CDualQuaternion::CDualQuaternion(const CSQT& sqt) : m_real(sqt.m_rotation) {
    const math::Quaternion& q = sqt.m_rotation;
    const math::Vector3& t = sqt.m_translation;
    m_dual = {0.5f * (t.x * q.w + t.y * q.z - t.z * q.y), 0.5f * (t.y * q.w + t.z * q.x - t.x * q.z),
              0.5f * (t.z * q.w + t.x * q.y - t.y * q.x), -0.5f * (t.x * q.x + t.y * q.y + t.z * q.z)};
}

CDualQuaternion CDualQuaternion::Multiply(const CDualQuaternion& a, const CDualQuaternion& b) {
    CDualQuaternion result;
    result.m_real = Product(a.m_real, b.m_real);
    // The dual part is the sum of the two mixed products, each keeping a on the left because
    // quaternion products do not commute. The product of both dual parts vanishes by definition.
    const math::Quaternion first = Product(a.m_real, b.m_dual);
    const math::Quaternion second = Product(a.m_dual, b.m_real);
    result.m_dual = {first.x + second.x, first.y + second.y, first.z + second.z, first.w + second.w};
    return result;
}

math::Matrix DualQuaternionToMatrix(const CDualQuaternion& dq) {
    math::Matrix m = math::MatrixFromQuaternion(dq.m_real);
    const float x = dq.m_real.x, y = dq.m_real.y, z = dq.m_real.z, w = dq.m_real.w;
    const float dx = dq.m_dual.x, dy = dq.m_dual.y, dz = dq.m_dual.z, dw = dq.m_dual.w;
    // Multiplies the dual part by the conjugate of the real one, which takes the rotation out
    // again and leaves the plain translation.
    m.m[3][0] = 2.0f * (dx * w - dw * x + dz * y - dy * z);
    m.m[3][1] = 2.0f * (dy * w - dw * y + dx * z - dz * x);
    m.m[3][2] = 2.0f * (dz * w - dw * z + dy * x - dx * y);
    m.m[3][3] = 1.0f;
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    return m;
}

}  // namespace sealengine
