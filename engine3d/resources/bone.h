#pragma once

#include <cstdint>

#include "engine3d/groundwork/dual_quaternion.h"
#include "engine3d/groundwork/sqt.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// One node of a skeleton: its local transform relative to its parent, its
// world transform after the last update, and the state of the swing-bone
// physics. A swing bone takes its rotation from the physics, not from the
// animation. Held by value in the bone list.
class CBone {
public:
    CBone(std::int32_t index, std::int32_t parent) : m_index(index), m_parent(parent) {}
    virtual ~CBone() = default;
    CBone(const CBone&) = default;
    CBone& operator=(const CBone&) = default;

    std::int32_t m_index;
    // -1 for a root.
    std::int32_t m_parent;
    CSQT m_local;
    CDualQuaternion m_world;

    // The settings of the ".bone" file; limits in degrees about X, Y and Z.
    bool m_swing = false;
    math::Vector3 m_minAngle{-180.0f, -180.0f, -180.0f};
    math::Vector3 m_maxAngle{180.0f, 180.0f, 180.0f};

    math::Vector3 m_force{0.0f, 0.0f, 0.0f};
    float m_damping = 0.5f;
    math::Vector3 m_acceleration{0.0f, 0.0f, 0.0f};
    float m_mass = 1.0f;
    // Units per second.
    math::Vector3 m_velocity{0.0f, 0.0f, 0.0f};
    // A shape of the bone touched another in the current step.
    bool m_collided = false;
    // Applied to the velocity of a bone that collided.
    float m_collisionFactor = 0.2f;
    // World position at the end of the last physics step.
    math::Vector3 m_previousPosition{0.0f, 0.0f, 0.0f};
};

}  // namespace sealengine
