#include <cmath>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "engine3d/groundwork/camera.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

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

// Every function of the camera succeeds on a valid scene.

bool SetPosition(CSealModel& model, const CLibraryCall& call) {
    CCamera& camera = model.m_camera;
    camera.m_x = call.Float(1);
    camera.m_y = call.Float(2);
    camera.m_z = call.Float(3);
    return true;
}

template <float CCamera::*Angle>
bool SetAngle(CSealModel& model, const CLibraryCall& call) {
    model.m_camera.*Angle = WrapDegrees(call.Float(1));
    return true;
}

// Every scene has its camera.
bool Exists(CSealModel&, const CLibraryCall&) {
    return true;
}

bool GetPosition(CSealModel& model, const CLibraryCall& call) {
    const CCamera& camera = model.m_camera;
    WriteRefFloats(call, 1, {camera.m_x, camera.m_y, camera.m_z});
    return true;
}

template <float CCamera::*Angle>
bool GetAngle(CSealModel& model, const CLibraryCall& call) {
    WriteRefFloats(call, 1, {model.m_camera.*Angle});
    return true;
}

// The camera never rolls.
bool GetRoll(CSealModel&, const CLibraryCall& call) {
    WriteRefFloats(call, 1, {0.0f});
    return true;
}

// Row `Row` of the camera's orientation: its x, y or z axis.
template <int Row>
bool GetAxis(CSealModel& model, const CLibraryCall& call) {
    const math::Matrix rotation = CameraRotation(model.m_camera);
    const float* row = rotation.m[Row];
    WriteRefFloats(call, 1, {row[0], row[1], row[2]});
    return true;
}

constexpr SLibraryFunction kFunctions[] = {
    {167, "SetCameraPos", &BoolOnScene<SetPosition>},
    {168, "SetCameraAngleY", &BoolOnScene<SetAngle<&CCamera::m_angleY>>},
    {169, "SetCameraAngleX", &BoolOnScene<SetAngle<&CCamera::m_angleX>>},
    {170, "ExistsCamera", &BoolOnScene<Exists>},
    {171, "GetCameraPos", &BoolOnScene<GetPosition>},
    {172, "GetCameraAngleY", &BoolOnScene<GetAngle<&CCamera::m_angleY>>},
    {173, "GetCameraAngleX", &BoolOnScene<GetAngle<&CCamera::m_angleX>>},
    {174, "GetCameraAngleZ", &BoolOnScene<GetRoll>},
    {175, "GetCameraAxisX", &BoolOnScene<GetAxis<0>>},
    {176, "GetCameraAxisY", &BoolOnScene<GetAxis<1>>},
    {177, "GetCameraAxisZ", &BoolOnScene<GetAxis<2>>},
};

}  // namespace

FunctionRows CameraFunctions() {
    return kFunctions;
}

}  // namespace sealengine
