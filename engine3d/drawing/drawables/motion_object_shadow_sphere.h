#pragma once

#include <cstdint>

#include "engine3d/drawing/draw_instance.h"
#include "engine3d/drawing/drawables/sphere.h"

namespace sealengine {

// Shows a skinned drawable's shadow sphere (the scene's shadow-sphere
// option): the owner copies the sphere into it each frame.
class CMotionObjectShadowSphere : public CDrawInstance {
public:
    CMotionObjectShadowSphere() = default;
    ~CMotionObjectShadowSphere() override { m_sphere.ReleaseBuffers(); }

    // Makes the sphere's buffers again.
    bool CreateDeviceObjects(IGraphEngine* engine);

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override {
        return m_sphere.Draw(pass, renderer, engine);
    }
    bool IsTranslucent() override { return true; }
    // The lowest float: drawn after every other translucent drawable.
    float GetDepth() override { return -3.4028235e38f; }
    std::uintptr_t GetSortKey(int /*stage*/) override { return 0; }

    CSphere m_sphere;
};

}  // namespace sealengine
