#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/groundwork/collision_shape.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CBoneList;

// A collision shape fixed to a bone: a sphere around point A (type 0), or a
// capsule from point A to point B (type 1, drawn as lines but never tested
// for contact). Points are in the coordinates of the carrying bone; a bone
// index outside the list places the shape by the identity.
class CBoneCollisionShape : public CCollisionShape {
public:
    CBoneCollisionShape() = default;
    ~CBoneCollisionShape() override = default;
    CBoneCollisionShape(const CBoneCollisionShape&) = default;
    CBoneCollisionShape& operator=(const CBoneCollisionShape&) = default;

    // Puts the value at its sorted place unless it is there already, so the
    // list stays ascending and free of duplicates.
    void AddIndex(std::int32_t value);

    // Two spheres touch when the distance of their world centres is at most
    // the sum of their radii; push is then the unit vector from the second
    // centre to the first times the overlap (zero for one centre). False for
    // any shape that is not a sphere.
    static bool TestContact(const CBoneList& bones, const CBoneCollisionShape& first,
                            const CBoneCollisionShape& second, math::Vector3& push);

    std::int32_t m_shapeType = 0;
    math::Vector3 m_pointA{0.0f, 0.0f, 0.0f};
    math::Vector3 m_pointB{0.0f, 0.0f, 0.0f};
    float m_radius = 0.0f;
    std::int32_t m_bone = -1;
    std::vector<std::int32_t> m_indices;
};

}  // namespace sealengine
