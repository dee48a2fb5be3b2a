/*
 * Keeps a shape's index list sorted and tests two spheres for contact in world space, placing each
 * centre by its bone's current world transform. Those transforms must therefore be up to date
 * before a test.
 */
#include "engine3d/resources/bone_collision_shape.h"

#include <algorithm>
#include <cmath>

#include "engine3d/resources/bone_list.h"

namespace sealengine {

void CBoneCollisionShape::AddIndex(std::int32_t value) {
    const auto place = std::lower_bound(m_indices.begin(), m_indices.end(), value);
    // lower_bound gives the first entry not below the value, so inserting there keeps the order.
    if (place == m_indices.end() || *place != value)
        m_indices.insert(place, value);
}

namespace {

math::Vector3 WorldCentre(const CBoneList& bones, const CBoneCollisionShape& shape) {
    return math::Vec3TransformCoord(DualQuaternionToMatrix(bones.GetWorldTransform(shape.m_bone)),
                                    shape.m_pointA);
}

}  // namespace

bool CBoneCollisionShape::TestContact(const CBoneList& bones, const CBoneCollisionShape& first,
                                      const CBoneCollisionShape& second, math::Vector3& push) {
    if (first.m_shapeType != 0 || second.m_shapeType != 0)
        return false;
    const math::Vector3 c1 = WorldCentre(bones, first);
    const math::Vector3 c2 = WorldCentre(bones, second);
    const math::Vector3 delta{c1.x - c2.x, c1.y - c2.y, c1.z - c2.z};
    const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    const float r = first.m_radius + second.m_radius;
    // Touching exactly counts as contact, with a zero push. Without contact, push is left as it
    // was.
    if (d > r)
        return false;
    math::Vector3 unit;
    math::Vec3Normalize(delta, &unit);
    // Radii 2 and 2 with centres 3 apart overlap by 1.
    const float depth = r - d;
    push = {unit.x * depth, unit.y * depth, unit.z * depth};
    return true;
}

}  // namespace sealengine
