#include "engine3d/resources/effects/emitter_tracks.h"

#include <cmath>

namespace sealengine {

namespace {

constexpr math::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

math::Quaternion ToQuaternion(const CEmitterRotate& angles) {
    return math::QuaternionFromMatrix(angles.ToMatrix());
}

void EvaluateBezier(const std::vector<EmitterRotateKey>& k, std::size_t first, int count, float t,
                    CEmitterRotate& point, float& frame) {
    static constexpr int kFactorial[4] = {1, 1, 2, 6};
    const int n = count - 1;
    point = CEmitterRotate();
    frame = 0.0f;
    for (int j = 0; j <= n; ++j) {
        const float weight = static_cast<float>(kFactorial[n] / (kFactorial[j] * kFactorial[n - j])) *
                             std::pow(t, static_cast<float>(j)) * std::pow(1.0f - t, static_cast<float>(n - j));
        const EmitterRotateKey& key = k[first + static_cast<std::size_t>(j)];
        point = Add(point, Scale(key.value, weight));
        frame += weight * static_cast<float>(key.frame);
    }
}

CEmitterRotate SolveBezierAtFrame(const std::vector<EmitterRotateKey>& k, std::size_t first, int count, float x) {
    float lo = 0.0f, hi = 1.0f, loFrame = 0.0f, hiFrame = 0.0f;
    CEmitterRotate loPoint, hiPoint;
    EvaluateBezier(k, first, count, lo, loPoint, loFrame);
    EvaluateBezier(k, first, count, hi, hiPoint, hiFrame);
    for (int step = 0; step < 8; ++step) {
        const float mid = (lo + hi) * 0.5f;
        CEmitterRotate midPoint;
        float midFrame = 0.0f;
        EvaluateBezier(k, first, count, mid, midPoint, midFrame);
        if (midFrame > x) {
            hi = mid;
            hiPoint = midPoint;
            hiFrame = midFrame;
        } else {
            lo = mid;
            loPoint = midPoint;
            loFrame = midFrame;
        }
    }
    if (hiFrame != loFrame)
        return Add(loPoint, Scale(Subtract(loPoint, hiPoint), (x - loFrame) / (hiFrame - loFrame)));
    return loPoint;
}

CEmitterRotate BezierAngles(const std::vector<EmitterRotateKey>& k, float x) {
    const std::size_t n = k.size();
    std::size_t i = 0;
    for (;;) {
        if (static_cast<float>(k[i].frame) > x)
            return k[0].value;
        if (i + 1 == n)
            return k[i].value;
        if (k[i].interpolation == InterpolationType::None) {
            if (x < static_cast<float>(k[i + 1].frame))
                return k[i].value;
            ++i;
            continue;
        }
        const std::size_t remaining = n - i;
        if (remaining == 2) {
            if (x >= static_cast<float>(k[i + 1].frame))
                return k[i + 1].value;
            const double width = static_cast<double>(k[i + 1].frame) - k[i].frame;
            const float t = static_cast<float>((static_cast<double>(x) - k[i].frame) / width);
            return Add(k[i].value, Scale(Subtract(k[i].value, k[i + 1].value), t));
        }
        if (remaining == 3) {
            if (x >= static_cast<float>(k[i + 2].frame))
                return k[i + 2].value;
            return SolveBezierAtFrame(k, i, 3, x);
        }
        if (x < static_cast<float>(k[i + 3].frame))
            return SolveBezierAtFrame(k, i, 4, x);
        i += 3;
    }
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
        if (static_cast<float>(p.frame) > x)
            continue;
        if (i + 1 == keys.size())
            return ToQuaternion(p.value);
        const EmitterRotateKey& next = keys[i + 1];
        if (x >= static_cast<float>(next.frame))
            continue;
        const float t = Interpolates(p.interpolation)
                            ? static_cast<float>((static_cast<double>(x) - p.frame) /
                                                 (static_cast<double>(next.frame) - p.frame))
                            : 0.0f;
        return next.value.Interpolate(p.value, t, static_cast<int>(p.interpolation));
    }
    return ToQuaternion(keys.front().value);
}

math::Quaternion EvaluateRotationBezier(const std::vector<EmitterRotateKey>& keys, float frame) {
    if (keys.empty())
        return kIdentity;
    return ToQuaternion(BezierAngles(keys, frame));
}

math::Quaternion EvaluateRotationTrack(const CEmitter& emitter, float frame) {
    if (emitter.m_moveType == 0)
        return EvaluateRotationKeys(emitter.m_rotationKeys, frame);
    if (emitter.m_moveType == 1)
        return EvaluateRotationBezier(emitter.m_rotationKeys, frame);
    return kIdentity;
}

}  // namespace sealengine
