#pragma once

#include <vector>

#include "engine3d/resources/bone_collision_shape.h"

namespace sealengine {

// The collision shapes of a skeleton in order: a shape's position is its
// number for scripts, and the skeleton tests consecutive shapes.
class CBoneCollisionShapeList {
public:
    CBoneCollisionShapeList() = default;
    virtual ~CBoneCollisionShapeList() = default;

    void Clear() { m_shapes.clear(); }
    // Appends a copy at the end.
    void Add(const CBoneCollisionShape& shape) { m_shapes.push_back(shape); }
    // False for an n outside the list; else the later shapes move down.
    bool Remove(int n);

    int GetCount() const { return static_cast<int>(m_shapes.size()); }
    CBoneCollisionShape& operator[](int n) { return m_shapes[static_cast<std::size_t>(n)]; }
    const CBoneCollisionShape& operator[](int n) const { return m_shapes[static_cast<std::size_t>(n)]; }
    const std::vector<CBoneCollisionShape>& Shapes() const { return m_shapes; }

private:
    std::vector<CBoneCollisionShape> m_shapes;
};

}  // namespace sealengine
