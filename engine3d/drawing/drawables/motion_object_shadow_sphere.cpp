/*
 * Clears the old sphere buffers and the created flag before building new ones.
 */
#include "engine3d/drawing/drawables/motion_object_shadow_sphere.h"

namespace sealengine {

bool CMotionObjectShadowSphere::CreateDeviceObjects(IGraphEngine* engine) {
    m_sphere.ReleaseBuffers();
    m_sphere.m_created = false;
    return m_sphere.Create(engine);
}

}  // namespace sealengine
