#pragma once

#include "foundation/maths/vector_math.h"

namespace sealengine {

// A rigid local transform without scale: the key of a motion track, the
// local transform of a bone, a sampled pose. Rotation first, then translation.
class CSQT {
public:
    // The identity.
    CSQT() = default;
    CSQT(const math::Quaternion& rotation, const math::Vector3& translation)
        : m_rotation(rotation), m_translation(translation) {}
    // From a camera record: the position and two angles in degrees, a
    // rotation about Y by angle1 followed by one about X by angle2.
    CSQT(const math::Vector3& position, float angle1, float angle2);
    virtual ~CSQT() = default;

    // Slerp of the rotations (no renormalising) and a straight blend of the
    // translations; t is not clamped.
    static CSQT Interpolate(const CSQT& from, const CSQT& to, float t);

    math::Quaternion m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math::Vector3 m_translation{0.0f, 0.0f, 0.0f};
};

}  // namespace sealengine
