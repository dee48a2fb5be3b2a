#pragma once

#include <vector>

#include "engine3d/groundwork/sphere_volume.h"

namespace sealengine {

// The view's shadow spheres, refilled every frame.
class CSphereVolumeList {
public:
    virtual ~CSphereVolumeList() = default;

    // Centred in the box of the volumes' centres, just large enough to hold
    // every volume; zero for an empty list.
    CSphereVolume GetBoundingSphere() const;

    std::vector<CSphereVolume> m_list;
};

}  // namespace sealengine
