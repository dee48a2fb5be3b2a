/*
 * Encloses a list of spheres in two passes: the first finds the box of their centres, the second
 * grows a radius around its middle.
 */
#include "engine3d/groundwork/sphere_volume_list.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

CSphereVolume CSphereVolumeList::GetBoundingSphere() const {
    if (m_list.empty())
        return {};
    // Seeded from the first volume rather than 0, so the box is not stretched to the origin.
    float low[3] = {m_list[0].m_x, m_list[0].m_y, m_list[0].m_z};
    float high[3] = {low[0], low[1], low[2]};
    for (const CSphereVolume& volume : m_list) {
        const float centre[3] = {volume.m_x, volume.m_y, volume.m_z};
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], centre[axis]);
            high[axis] = std::max(high[axis], centre[axis]);
        }
    }
    CSphereVolume result((low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f,
                         0.0f);
    for (const CSphereVolume& volume : m_list) {
        const float dx = volume.m_x - result.m_x;
        const float dy = volume.m_y - result.m_y;
        const float dz = volume.m_z - result.m_z;
        // Reaches the far side of each volume: radius 1 at x = 0 and radius 2 at x = 10 give the
        // centre 5 and the radius max(6, 7) = 7.
        result.m_radius = std::max(result.m_radius, std::sqrt(dx * dx + dy * dy + dz * dz) + volume.m_radius);
    }
    return result;
}

}  // namespace sealengine
