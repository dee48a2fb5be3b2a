#include <cmath>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "engine3d/scene/camera.h"

namespace sealengine {

namespace {

// Degrees brought into [0, 360) by whole turns. The remainder is taken first
// so that a huge value cannot keep the turns running for ever; below two turns
// it gives the same float as adding or taking 360 one turn at a time. A value
// that is no number or infinite has no place on the circle: it becomes 0.
float WrapDegrees(float degrees) {
    if (!std::isfinite(degrees))
        return 0.0f;
    float wrapped = std::fmod(degrees, 360.0f);
    while (wrapped < 0.0f)
        wrapped += 360.0f;
    while (wrapped >= 360.0f)
        wrapped -= 360.0f;
    return wrapped + 0.0f;  // no negative zero
}

}  // namespace

bool CallCameraFunction(int function, const LibraryCall& call) {
    if (function < 167 || function > 177)
        return false;
    CSealModel* model = ModelAt(call.Int(0));
    if (!model) {
        call.SetBool(false);
        return true;
    }
    CCamera& camera = model->m_camera;
    switch (function) {
        case 167:
            camera.m_x = call.Float(1);
            camera.m_y = call.Float(2);
            camera.m_z = call.Float(3);
            break;
        case 168:
            camera.m_angleY = WrapDegrees(call.Float(1));
            break;
        case 169:
            camera.m_angleX = WrapDegrees(call.Float(1));
            break;
        case 170:  // every scene has its camera
            break;
        case 171:
            WriteRefFloats(call, 1, {camera.m_x, camera.m_y, camera.m_z});
            break;
        case 172:
            WriteRefFloats(call, 1, {camera.m_angleY});
            break;
        case 173:
            WriteRefFloats(call, 1, {camera.m_angleX});
            break;
        case 174:  // the camera never rolls
            WriteRefFloats(call, 1, {0.0f});
            break;
        default: {  // 175 to 177: the rows of the camera's orientation
            const math::Matrix rotation = CameraRotation(camera);
            const float* row = rotation.m[function - 175];
            WriteRefFloats(call, 1, {row[0], row[1], row[2]});
            break;
        }
    }
    call.SetBool(true);
    return true;
}

}  // namespace sealengine
