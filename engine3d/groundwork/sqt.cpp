/*
 * Builds a pose from a position and two angles, and blends two poses with rotation and translation
 * handled separately.
 */
#include "engine3d/groundwork/sqt.h"

#include "engine3d/groundwork/axis_rotation.h"

namespace sealengine {

CSQT::CSQT(const math::Vector3& position, float angle1, float angle2) : m_translation(position) {
    math::Matrix rotation = RotationY(DegreesToRadians(angle1));
    // The order matters: turning about X first would in general give another rotation.
    math::MatrixMultiplyInPlace(&rotation, RotationX(DegreesToRadians(angle2)));
    m_rotation = math::QuaternionFromMatrix(rotation);
}

CSQT CSQT::Interpolate(const CSQT& from, const CSQT& to, float t) {
    const math::Vector3& a = from.m_translation;
    const math::Vector3& b = to.m_translation;
    // From x = 2 to x = 6, t = 0.25 gives 3 and t = 1.5 runs on to 8.
    return CSQT(math::QuaternionSlerp(from.m_rotation, to.m_rotation, t),
                {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
}

}  // namespace sealengine
