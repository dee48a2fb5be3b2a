/*
 * Removes a shape by its number, refusing numbers outside the list.
 */
#include "engine3d/resources/bone_collision_shape_list.h"

namespace sealengine {

bool CBoneCollisionShapeList::Remove(int n) {
    if (n < 0 || n >= GetCount())
        return false;
    m_shapes.erase(m_shapes.begin() + n);
    return true;
}

}  // namespace sealengine
