#include <cmath>

#include "engine3d/library/library_families.h"
#include "engine3d/library/picking_helpers.h"
#include "engine3d/scene/camera.h"
#include "engine3d/scene/seal_engine.h"

namespace sealengine {

namespace {

S3D PointAt(const LibraryCall& call, int first) {
    return S3D{call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}

// A move towards a place that is no number goes nowhere: the point stays
// where it was rather than taking the broken target as its result.
S3D MoveTarget(const S3D& from, const S3D& to) {
    return std::isfinite(to.x) && std::isfinite(to.z) ? to : from;
}

// The ground point under a screen pixel: the pick ray, then the first ground
// polygon along it as the camera sees depth.
bool PickGround(CSealModel& model, int x, int y, math::Vector3& point) {
    math::Vector3 nearPoint, farPoint;
    if (!model.ScreenToRay(static_cast<float>(x), static_cast<float>(y), nearPoint, farPoint))
        return false;
    return model.m_ground.Pick(nearPoint, farPoint, CameraViewMatrix(model.m_camera), point);
}

}  // namespace

bool CallPickingFunction(int function, const LibraryCall& call) {
    if (function < 289 || function > 296)
        return false;
    CSealEngine* engine = EngineAt(call.Int(0));
    if (!engine) {
        call.SetBool(false);
        return true;
    }
    CSealModel& model = engine->GetModel();
    switch (function) {
        case 289: {  // PickInstance
            math::Vector3 hit{};
            const bool found = model.PickInstance(call.Int(1), static_cast<float>(call.Int(2)),
                                                  static_cast<float>(call.Int(3)), hit);
            if (found)
                WriteRefPoint(call, 4, hit.x, hit.y, hit.z);
            call.SetBool(found);
            return true;
        }
        case 290:  // GetGroundHeight
            SetRefFloat(call, 3, model.m_ground.GetHeight(call.Float(1), call.Float(2)));
            call.SetBool(true);
            return true;
        case 291: {  // MoveOnGround
            const S3D from = PointAt(call, 1);
            const S3D reached = model.m_ground.Move(from, MoveTarget(from, PointAt(call, 4)), call.Float(7));
            WriteRefPoint(call, 8, reached.x, reached.y, reached.z);
            call.SetBool(true);
            return true;
        }
        case 292: {  // PickGround
            math::Vector3 point{};
            const bool found = PickGround(model, call.Int(1), call.Int(2), point);
            if (found)
                WriteRefPoint(call, 3, point.x, point.y, point.z);
            call.SetBool(found);
            return true;
        }
        case 293:  // FindGroundPath
            call.SetBool(model.m_ground.FindPath(PointAt(call, 1), PointAt(call, 4), model.m_camera,
                                                 model.m_projection));
            return true;
        case 294:  // GetGroundPath
            call.SetBool(
                FillPointArrays(call.Array(1), call.Array(2), call.Array(3), model.m_ground.GetPath()));
            return true;
        case 295:  // GetGroundSmoothPath
            call.SetBool(
                FillPointArrays(call.Array(1), call.Array(2), call.Array(3), model.m_ground.GetSmoothPath()));
            return true;
        default: {  // 296 WorldToScreen
            int x = 0, y = 0;
            const bool inside = model.WorldToScreen({call.Float(1), call.Float(2), call.Float(3)}, x, y);
            if (inside) {
                SetRefInt(call, 4, x);
                SetRefInt(call, 5, y);
            }
            call.SetBool(inside);
            return true;
        }
    }
}

}  // namespace sealengine
