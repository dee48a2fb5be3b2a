/*
 * Evaluates the size and rotation tracks of an emitter at a frame. EvaluateRotationTrack picks the
 * method by m_moveType; both methods keep rotations as angles in the keys and end in a quaternion.
 * Empty tracks are answered before any key is touched.
 */
#include "engine3d/resources/effects/emitter_tracks.h"

#include <cmath>

#include "engine3d/resources/effects/bezier_track.h"

namespace sealengine {

namespace {

constexpr math::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

math::Quaternion ToQuaternion(const CEmitterRotate& angles) {
    return math::QuaternionFromMatrix(angles.ToMatrix());
}

}  // namespace

float EvaluateSizeTrack(const std::vector<EmitterSizeKey>& keys, float frame) {
    if (keys.empty())
        return 1.0f;
    return InterpolateTrack(keys, frame).size;
}

math::Quaternion EvaluateRotationKeys(const std::vector<EmitterRotateKey>& keys, float x) {
    if (keys.empty())
        return kIdentity;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const EmitterRotateKey& p = keys[i];
        // Finds the key with p.frame <= x < next.frame, so the divisor below is above zero. Of two
        // keys on one frame the later wins.
        if (static_cast<float>(p.frame) > x)
            continue;
        if (i + 1 == keys.size())
            return ToQuaternion(p.value);
        const EmitterRotateKey& next = keys[i + 1];
        if (x >= static_cast<float>(next.frame))
            continue;
        // Keys at 10 and 20 with x 12.5 give t = 0.25; a kind that does not interpolate stays at
        // 0.
        const float t = Interpolates(p.interpolation)
                            ? static_cast<float>((static_cast<double>(x) - p.frame) /
                                                 (static_cast<double>(next.frame) - p.frame))
                            : 0.0f;
        return next.value.Interpolate(p.value, t, static_cast<int>(p.interpolation));
    }
    // With keys in frame order, this is reached when x lies before the first.
    return ToQuaternion(keys.front().value);
}

math::Quaternion EvaluateRotationBezier(const std::vector<EmitterRotateKey>& keys, float frame) {
    if (keys.empty())
        return kIdentity;
    return ToQuaternion(BezierTrackValue(keys, frame));
}

math::Quaternion EvaluateRotationTrack(const CEmitter& emitter, float frame) {
    if (emitter.m_moveType == 0)
        return EvaluateRotationKeys(emitter.m_rotationKeys, frame);
    if (emitter.m_moveType == 1)
        return EvaluateRotationBezier(emitter.m_rotationKeys, frame);
    return kIdentity;
}

}  // namespace sealengine
