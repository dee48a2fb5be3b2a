/*
 * Script functions that pick instances and ground under a screen pixel, project world points to
 * the screen, and measure, cross and search the ground. BoolOnScene finds the scene model from
 * slot 0; the steps read their input from slot 1 on and hand values back through reference slots
 * or arrays, while the bool tells success. A path takes two calls: FindGroundPath searches, then
 * GetGroundPath or GetGroundSmoothPath copies out what the ground object holds.
 */
#include <cmath>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "engine3d/library/picking_helpers.h"
#include "engine3d/groundwork/camera.h"
#include "engine3d/scene/seal_engine.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// Takes three slots in a row: with first = 4 it reads slots 4, 5 and 6.
S3D PointAt(const CLibraryCall& call, int first) {
    return S3D{call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}

// A move towards a place that is no number goes nowhere: the point stays
// where it was rather than taking the broken target as its result.
S3D MoveTarget(const S3D& from, const S3D& to) {
    // One bad coordinate is enough to drop the whole target: if to.x is NaN, the result is from
    // with its own y and z, never a mix of the two points.
    return std::isfinite(to.x) && std::isfinite(to.z) ? to : from;
}

// Outputs are written only when the call succeeds.

bool PickInstance(CSealModel& model, const CLibraryCall& call) {
    math::Vector3 hit{};
    const bool found = model.PickInstance(call.Int(1), static_cast<float>(call.Int(2)),
                                          static_cast<float>(call.Int(3)), hit);
    if (found)
        WriteRefPoint(call, 4, hit.x, hit.y, hit.z);
    return found;
}

bool GroundHeight(CSealModel& model, const CLibraryCall& call) {
    call.SetRefFloat(3, model.m_ground.GetHeight(call.Float(1), call.Float(2)));
    return true;
}

bool MoveOnGround(CSealModel& model, const CLibraryCall& call) {
    const S3D from = PointAt(call, 1);
    // Slots 1 to 3 hold the start, 4 to 6 the target and 7 the last argument of Move; the point
    // reached goes out through 8 to 10.
    const S3D reached = model.m_ground.Move(from, MoveTarget(from, PointAt(call, 4)), call.Float(7));
    WriteRefPoint(call, 8, reached.x, reached.y, reached.z);
    return true;
}

// The ground point under a screen pixel: the pick ray, then the first ground
// polygon along it as the camera sees depth.
bool PickGround(CSealModel& model, const CLibraryCall& call) {
    // Filled by ScreenToRay and read only after it has answered true.
    math::Vector3 nearPoint, farPoint;
    if (!model.ScreenToRay(static_cast<float>(call.Int(1)), static_cast<float>(call.Int(2)), nearPoint,
                           farPoint))
        return false;
    math::Vector3 point{};
    if (!model.m_ground.Pick(nearPoint, farPoint, CameraViewMatrix(model.m_camera), point))
        return false;
    WriteRefPoint(call, 3, point.x, point.y, point.z);
    return true;
}

bool FindGroundPath(CSealModel& model, const CLibraryCall& call) {
    // The search also takes the scene's present camera and projection, so the same two points may
    // be judged differently once the view has changed.
    return model.m_ground.FindPath(PointAt(call, 1), PointAt(call, 4), model.m_camera, model.m_projection);
}

bool GroundPath(CSealModel& model, const CLibraryCall& call) {
    // An empty path empties the arrays and still answers true; false means that an array was
    // missing or refused a size or a value.
    return FillPointArrays(call.Array(1), call.Array(2), call.Array(3), model.m_ground.GetPath());
}

bool GroundSmoothPath(CSealModel& model, const CLibraryCall& call) {
    return FillPointArrays(call.Array(1), call.Array(2), call.Array(3), model.m_ground.GetSmoothPath());
}

bool WorldToScreen(CSealModel& model, const CLibraryCall& call) {
    int x = 0, y = 0;
    if (!model.WorldToScreen({call.Float(1), call.Float(2), call.Float(3)}, x, y))
        return false;
    call.SetRefInt(4, x);
    call.SetRefInt(5, y);
    return true;
}

constexpr SLibraryFunction kFunctions[] = {
    {289, "PickInstance", &BoolOnScene<PickInstance>},
    {290, "GetGroundHeight", &BoolOnScene<GroundHeight>},
    {291, "MoveOnGround", &BoolOnScene<MoveOnGround>},
    {292, "PickGround", &BoolOnScene<PickGround>},
    {293, "FindGroundPath", &BoolOnScene<FindGroundPath>},
    {294, "GetGroundPath", &BoolOnScene<GroundPath>},
    {295, "GetGroundSmoothPath", &BoolOnScene<GroundSmoothPath>},
    {296, "WorldToScreen", &BoolOnScene<WorldToScreen>},
};

}  // namespace

FunctionRows PickingFunctions() {
    return kFunctions;
}

}  // namespace sealengine
