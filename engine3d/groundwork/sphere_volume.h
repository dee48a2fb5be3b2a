/*
 * Plain value type of a centre and a radius, all 0 by default; CSphereVolumeList collects such
 * spheres and returns one that encloses them.
 */
#pragma once

namespace sealengine {

// A bounding sphere.
class CSphereVolume {
public:
    CSphereVolume() = default;
    CSphereVolume(float x, float y, float z, float radius) : m_x(x), m_y(y), m_z(z), m_radius(radius) {}
    virtual ~CSphereVolume() = default;
    CSphereVolume(const CSphereVolume&) = default;
    CSphereVolume& operator=(const CSphereVolume&) = default;

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    float m_radius = 0.0f;
};

}  // namespace sealengine
