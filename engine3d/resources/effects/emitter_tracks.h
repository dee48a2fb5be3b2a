#pragma once

#include <vector>

#include "engine3d/resources/effects/emitter.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// The size tracks: 1 for an empty track, the key walk of every track else.
float EvaluateSizeTrack(const std::vector<EmitterSizeKey>& keys, float frame);
// The rotation track by the key walk: identity for an empty track; between
// keys CEmitterRotate::Interpolate with the key's kind.
math::Quaternion EvaluateRotationKeys(const std::vector<EmitterRotateKey>& keys, float frame);
// The rotation track grouped like the Bézier path (pairs blended in angle).
math::Quaternion EvaluateRotationBezier(const std::vector<EmitterRotateKey>& keys, float frame);
// By the emitter's move type: 0 the key walk, 1 Bézier, else the identity.
math::Quaternion EvaluateRotationTrack(const CEmitter& emitter, float frame);

}  // namespace sealengine
