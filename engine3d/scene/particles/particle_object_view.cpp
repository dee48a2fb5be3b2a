/*
 * Holds the life of one particle of one emitter: its random values are drawn once, and its place
 * and look at any frame are then worked out from them. Setup copies the emitter, draws the values
 * in InitState and loads what the emitter's kind needs. For a frame, ComputePosition must run
 * before Update, because Update reads the world position it leaves behind; Update then hands a
 * billboard or a polygon object to the caller's lists. UpdateCamera is a separate path for camera
 * emitters and writes to a camera record instead. Apart from those stored values, little carries
 * over between frames, so frames may be visited in any order.
 */
#include "engine3d/scene/particles/particle_object_view.h"

#include <algorithm>
#include <cmath>

#include "engine3d/resources/effects/emitter_tracks.h"
#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/groundwork/sqt.h"
#include "engine3d/scene/model/instance.h"
#include "foundation/maths/matrix_rotation.h"

namespace sealengine {

namespace {

// Turns degrees into radians: 180 becomes about 3.1416.
constexpr float kDegrees = 3.1415927f / 180.0f;

math::Vector3 Unit(const math::Vector3& v) {
    math::Vector3 out;
    math::Vec3Normalize(v, &out);
    return out;
}

// An exact comparison, with no tolerance. Update uses it to keep the camera's axes when there is
// no move direction to build others from.
bool IsZero(const math::Vector3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float Dot(const math::Vector3& a, const math::Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The transform also applies a matrix's translation, so callers pass pure rotations when they turn
// a direction or an offset.
math::Vector3 Turn(const math::Matrix& m, const math::Vector3& v) {
    return math::Vec3TransformCoord(m, v);
}

// The helpers below treat the result as lying between 0 and 1: they subtract 0.5, or double it and
// subtract 1, to centre it on zero.
float Draw(math::CMRand& rand) {
    return static_cast<float>(rand.NextDouble());
}

// The three vectors become the first three rows and the rest is identity, so the matrix carries no
// translation. It is a pure rotation only when the vectors are of unit length and perpendicular to
// one another.
math::Matrix RowsMatrix(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c) {
    return math::Matrix{{{a.x, a.y, a.z, 0.0f}, {b.x, b.y, b.z, 0.0f}, {c.x, c.y, c.z, 0.0f}, {0, 0, 0, 1}}};
}

}  // namespace

float EvaluateRandParam(const CParamWithRandRange& param, math::CMRand& rand) {
    return param.Draw(rand);
}

math::Vector3 RandomUnitVector(math::CMRand& rand) {
    const float x = Draw(rand) - 0.5f;
    const float y = Draw(rand) - 0.5f;
    const float z = Draw(rand) - 0.5f;
    return Unit({x, y, z});
}

// Picks points in a cube of side 2 and keeps the first that falls inside the unit sphere, which
// spreads the points evenly through the volume. About half the tries succeed. Each try takes three
// draws, so the number of draws used varies from call to call.
math::Vector3 RandomPointInSphere(float radius, math::CMRand& rand) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const float x = 2.0f * Draw(rand) - 1.0f;
        const float y = 2.0f * Draw(rand) - 1.0f;
        const float z = 2.0f * Draw(rand) - 1.0f;
        if (x * x + y * y + z * z <= 1.0f)
            return {x * radius, y * radius, z * radius};
    }
    // Reached only when all the tries missed; a point on the surface keeps the result within the
    // radius.
    return {radius, 0.0f, 0.0f};
}

// The same rejection method in the XZ plane: two draws a try, and y stays 0.
math::Vector3 RandomPointInDisc(float radius, math::CMRand& rand) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const float x = 2.0f * Draw(rand) - 1.0f;
        const float z = 2.0f * Draw(rand) - 1.0f;
        if (x * x + z * z <= 1.0f)
            return {x * radius, 0.0f, z * radius};
    }
    return {radius, 0.0f, 0.0f};
}

// The angle is measured from the axis to the edge of the cone, and the axis must be of unit length
// for the dot product to be a cosine. At 60 degrees the limit is 0.5. An angle of zero or less
// returns the axis without taking a draw. A narrow cone may use up its tries, and the axis is then
// the answer.
math::Vector3 RandomDirectionInCone(float degrees, const math::Vector3& axis, math::CMRand& rand) {
    if (degrees <= 0.0f)
        return axis;
    const float limit = std::cos(degrees * kDegrees);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const math::Vector3 v = RandomUnitVector(rand);
        if (Dot(v, axis) >= limit)
            return v;
    }
    return axis;
}

// A cross product is perpendicular to both its inputs, so crossing the axis with a random
// direction gives a random direction around it.
math::Vector3 RandomPerpendicular(const math::Vector3& axis, math::CMRand& rand) {
    return Unit(math::Vec3Cross(axis, RandomUnitVector(rand)));
}

CParticleObjectView::~CParticleObjectView() {
    Clear();
}

// Returns the particle to its state before Setup as far as owned resources go; the managers and
// the emitter copy stay. The polygon object is deleted before the data it was created from is
// released. Null pointers are accepted, so repeated calls do no harm.
void CParticleObjectView::Clear() {
    m_billboard.ReleaseFrames();
    m_billboard.ReleaseDeviceTextures();
    m_billboard.SetFrameIndex(-1);
    delete m_polyObject;
    m_polyObject = nullptr;
    if (m_polyData)
        m_polyData->Release();
    m_polyData = nullptr;
    m_visible = false;
    m_emitterIndex = 0;
    m_targetEmitterIndex = -1;
}

// The texture manager (kind 0) or resource manager (kind 1) has to be set before this call. The
// generator is passed by reference and moves on, so particles sharing one get different values and
// the order in which they are set up decides who gets which. After a failure, whatever was loaded
// stays until the next Clear.
bool CParticleObjectView::Setup(const CParticleEffect& effect, int emitterIndex, int number, int count,
                                math::CMRand& rand, CSurfaceTextureManager* surfaceTextures) {
    Clear();
    const CEmitter* emitter = effect.GetEmitter(emitterIndex);
    if (!emitter)
        return false;
    m_emitterIndex = emitterIndex;
    m_emitter = *emitter;
    // Needs the emitter copy made just above, since all the ranges and tracks are read from it.
    InitState(count, number, rand);
    // The name is resolved to an index once here; Update and UpdateCamera then fetch the target by
    // index.
    if (m_emitter.m_postureType == 4)
        m_targetEmitterIndex = effect.FindEmitter(m_emitter.m_targetName);
    switch (m_emitter.m_kind) {
        case 0:
            m_billboard.SetTextureManager(m_textureManager);
            return m_billboard.LoadTextures(emitterIndex, effect);
        case 1:
            return CreatePolygonObject(effect, surfaceTextures);
        // Kind 2 only drives the camera, through UpdateCamera, and kind 3 has nothing to load or
        // draw.
        case 2:
        case 3:
            return true;
        default:
            return false;
    }
}

// Draws the values that stay fixed for the particle's life. The order of the draws is part of the
// result: adding, removing or moving one changes the later values of this particle and of those
// set up after it with the same generator.
void CParticleObjectView::InitState(int count, int number, math::CMRand& rand) {
    const CEmitter& e = m_emitter;
    const float f0 = e.m_positionKeys.empty() ? 0.0f : static_cast<float>(e.m_positionKeys.front().frame);
    const float f1 = e.m_positionKeys.empty() ? 0.0f : static_cast<float>(e.m_positionKeys.back().frame);
    // Births are spread evenly from the first position key to the last, both included. With keys
    // from frame 0 to 60 and four particles, they fall at 0, 20, 40 and 60. A single particle is
    // born at the first key, which also avoids dividing by zero.
    m_birthFrame = count > 1 ? f0 + (f1 - f0) * static_cast<float>(number) / static_cast<float>(count - 1) : f0;
    m_deathFrame = m_birthFrame + static_cast<float>(e.m_childFrames);
    const CEmitterPos p = e.GetPosition(m_birthFrame);

    // The order here fixes the indices Update reads: 0 and 1 are the overall size at start and
    // end, 2 and 3 the X size, 4 and 5 the Y size, and 6 to 8 the offsets.
    const CParamWithRandRange* sizes[9] = {&e.m_startSize,  &e.m_endSize,  &e.m_startSizeX,
                                           &e.m_endSizeX,   &e.m_startSizeY, &e.m_endSizeY,
                                           &e.m_offsetX,    &e.m_offsetY,  &e.m_offsetZ};
    for (int i = 0; i < 9; ++i)
        m_sizes[i] = EvaluateRandParam(*sizes[i], rand);

    const float angle = p.angle * kDegrees;
    // A point on a circle around the emitter in the XZ plane. A radius of 2 at 90 degrees gives
    // (0, 0, -2), up to rounding.
    m_spawnOffset = {p.radius * std::cos(angle), 0.0f, -p.radius * std::sin(angle)};
    math::Vector3 extra{0.0f, 0.0f, 0.0f};
    if (e.m_spawnPositionType == 1)
        extra = RandomPointInSphere(e.m_spawnDistance, rand);
    else if (e.m_spawnPositionType == 2)
        extra = RandomPointInDisc(e.m_spawnDistance, rand);
    m_spawnOffset = {m_spawnOffset.x + extra.x, m_spawnOffset.y + extra.y, m_spawnOffset.z + extra.z};
    // Includes the emitter's position at birth. ComputePosition subtracts the spawn offset again
    // when it needs that position alone.
    m_spawnPosition = {p.x + m_spawnOffset.x, p.y + m_spawnOffset.y, p.z + m_spawnOffset.z};
    m_emitterDirection = e.GetMoveDirection(m_birthFrame);

    const math::Vector3 given = Unit(e.m_direction);
    // Types 1 to 3 scatter around the given direction, the emitter's path or the reverse of that
    // path. Type 4 turns the given direction by the emitter's rotation at birth, 5 goes sideways
    // from it, and 6 heads outward from the emitter through the spawn point. Other values give a
    // random direction.
    switch (e.m_directionType) {
        case 1:
            m_moveDirection = RandomDirectionInCone(e.m_directionAngle, given, rand);
            break;
        case 2:
            m_moveDirection = RandomDirectionInCone(e.m_directionAngle, m_emitterDirection, rand);
            break;
        case 3: {
            const math::Vector3 reverse{-m_emitterDirection.x, -m_emitterDirection.y, -m_emitterDirection.z};
            m_moveDirection = RandomDirectionInCone(e.m_directionAngle, reverse, rand);
            break;
        }
        case 4:
            m_moveDirection =
                Turn(math::MatrixFromQuaternion(EvaluateRotationTrack(e, m_birthFrame)), given);
            break;
        case 5:
            m_moveDirection = RandomPerpendicular(given, rand);
            break;
        case 6:
            m_moveDirection = Unit(m_spawnOffset);
            break;
        default:
            m_moveDirection = RandomUnitVector(rand);
            break;
    }

    // One draw is taken and not used, so that the motion values come from
    // the same place of the sequence for every direction type's path.
    Draw(rand);
    m_speed = EvaluateRandParam(e.m_speed, rand);
    m_acceleration = EvaluateRandParam(e.m_acceleration, rand);
    m_moveDistance = EvaluateRandParam(e.m_moveDistance, rand);
    m_moveCurve = EvaluateRandParam(e.m_moveCurve, rand);
    // Start and end values sit side by side for X, Y and Z, which is how Update pairs them.
    const CParamWithRandRange* angles[6] = {&e.m_startRotationX, &e.m_endRotationX, &e.m_startRotationY,
                                            &e.m_endRotationY,   &e.m_startRotationZ, &e.m_endRotationZ};
    for (int i = 0; i < 6; ++i)
        m_angles[i] = EvaluateRandParam(*angles[i], rand);
    // A range may draw below zero; such a value becomes 0, which FadeAlpha takes as no fade.
    m_fadeIn = std::max(EvaluateRandParam(e.m_alphaFadeInFrames, rand), 0.0f);
    m_fadeOut = std::max(EvaluateRandParam(e.m_alphaFadeOutFrames, rand), 0.0f);
}

bool CParticleObjectView::CreatePolygonObject(const CParticleEffect& effect, CSurfaceTextureManager* surfaceTextures) {
    delete m_polyObject;
    m_polyObject = nullptr;
    if (m_polyData)
        m_polyData->Release();
    m_polyData = nullptr;
    // An emitter without a polygon name is valid: no object is made, and UpdatePolygonObject then
    // does nothing and succeeds.
    if (m_emitter.m_polygonName.empty())
        return true;
    if (!m_resourceManager)
        return false;
    // The polygon is looked up under the effect's name, with a backslash added only when the name
    // lacks one at its end.
    std::string name = effect.GetEffectName();
    if (name.empty() || name.back() != '\\')
        name += '\\';
    name += m_emitter.m_polygonName;
    m_polyData = m_resourceManager->GetPolyData(name);
    if (!m_polyData)
        return false;
    m_polyObject = new CPolyObject();
    // If this fails the object goes at once, but the polygon data is kept until Clear or another
    // call here releases it.
    if (!m_polyObject->Create(m_polyData, false, surfaceTextures)) {
        delete m_polyObject;
        m_polyObject = nullptr;
        return false;
    }
    return true;
}

// Gives the frame the particle lives by. With frame reference 1 and a motion mode other than 0, it
// is the frame of another instance, and the frame passed in is ignored. A target that is missing
// or is blending motions counts as frame 0. Every per-frame method goes through here, so position,
// look and camera agree on the time.
float CParticleObjectView::ReferenceFrame(const CInstance& instance, float frame) const {
    if (m_emitter.m_frameReference != 1 || instance.m_motionState.m_mode == 0)
        return frame;
    const int target = m_emitter.m_frameReferenceTarget.empty() ? 0 : m_emitter.m_frameReferenceTarget[0];
    const CInstance* other = instance.GetTargetInstance(target);
    if (!other || other->m_blendMotions)
        return 0.0f;
    return other->m_motionState.m_frame;
}

// Progress from birth to death, held between 0 and 1. Born at frame 20 with 40 frames to live, a
// particle is at 0.25 at frame 30. Without a lifetime it stays 0, so start values apply throughout
// and nothing is divided by zero.
float CParticleObjectView::LifeFraction(float frame) const {
    if (m_emitter.m_childFrames < 1)
        return 0.0f;
    return std::clamp((frame - m_birthFrame) / static_cast<float>(m_emitter.m_childFrames), 0.0f, 1.0f);
}

math::Vector3 CParticleObjectView::MoveOffset(float frame, float k) const {
    // Each frame adds 0.03 to t, so 100 frames after birth t is 3.
    const float t = (frame - m_birthFrame) * 30.0f * 0.001f;
    const float s0 = m_speed, g = m_acceleration;
    float tm = t;
    // A particle that slows down stops where its speed reaches zero instead of turning back. With
    // speed 6 and acceleration -2 it halts at t = 3, having gone 9, and stays there.
    if (g < 0.0f)
        tm = std::min(t, -s0 / g);
    float d = s0 * tm + g * tm * tm * 0.5f;
    // A second distance, driven by the life fraction, is added to the one from speed. For a
    // distance of 10 at half life, a curve of 2 gives 2.5 (slow start), a curve of -2 gives 7.5
    // (slow end), and values from -1 to 1 give 5.
    if (m_moveDistance != 0.0f) {
        const float m = m_moveDistance, e = m_moveCurve;
        if (e > 1.0f)
            d += m * std::pow(k, e);
        else if (e < -1.0f)
            d += m * (1.0f - std::pow(1.0f - k, -e));
        else
            d += m * k;
    }
    math::Vector3 offset{m_moveDirection.x * d, m_moveDirection.y * d, m_moveDirection.z * d};
    if (m_emitter.m_freeFall) {
        const float M = m_emitter.m_mass, R = m_emitter.m_airResistance;
        // Fall with air drag proportional to speed, whose rate levels off at M * 9.80665 / R.
        // Either value being zero would divide by zero, so plain free fall is used then. Both use
        // t and not tm, so falling goes on after the particle's own motion has stopped.
        if (M != 0.0f && R != 0.0f)
            offset.y -= (t - (1.0f - std::exp(-(R / M) * t)) * (M / R)) * (M * 9.80665f / R);
        else
            offset.y -= t * t * 9.80665f * 0.5f;
    }
    return offset;
}

// Age is in frames since birth. The fade in is tested first and wins where the two fades overlap.
// With 40 frames to live and a fade out of 10, an age of 35 gives 0.5.
float CParticleObjectView::FadeAlpha(float age) const {
    const float life = static_cast<float>(m_emitter.m_childFrames);
    float alpha = 1.0f;
    if (m_fadeIn != 0.0f && age < m_fadeIn)
        alpha = age / m_fadeIn;
    else if (m_fadeOut != 0.0f && age >= life - m_fadeOut)
        alpha = (life - age) / m_fadeOut;
    return std::clamp(alpha, 0.0f, 1.0f);
}

bool CParticleObjectView::ComputePosition(const EmitterSample& sample, const CInstance& instance, float frame) {
    return ComputePosition(sample, instance, frame, instance.GetWorldMatrix());
}

// The link type decides what follows the emitter after birth. Type 0 follows nothing, 1 its
// position, 2 its rotation and 3 both. If the emitter has moved from x = 0 to x = 10 and the
// particle is 1 away from it, type 0 gives 1 and type 1 gives 11. An unknown type fails and leaves
// the previous world position in place.
bool CParticleObjectView::ComputePosition(const EmitterSample& sample, const CInstance& instance, float frame,
                                          const math::Matrix& world) {
    const float x = ReferenceFrame(instance, frame);
    const math::Vector3 offset = MoveOffset(x, LifeFraction(x));
    const math::Vector3& s = m_spawnOffset;
    const math::Vector3 moved{s.x + offset.x, s.y + offset.y, s.z + offset.z};
    const CEmitterPos& E = sample.position;
    math::Vector3 local;
    switch (m_emitter.m_emitterLinkType) {
        case 0:
            local = {m_spawnPosition.x + offset.x, m_spawnPosition.y + offset.y, m_spawnPosition.z + offset.z};
            break;
        case 1:
            local = {E.x + moved.x, E.y + moved.y, E.z + moved.z};
            break;
        case 2: {
            const math::Vector3 turned = Turn(math::MatrixFromQuaternion(sample.rotation), moved);
            // Spawn position less spawn offset is the emitter's position at birth; only the offset
            // around it turns with the emitter.
            local = {m_spawnPosition.x - s.x + turned.x, m_spawnPosition.y - s.y + turned.y,
                     m_spawnPosition.z - s.z + turned.z};
            break;
        }
        case 3: {
            const math::Vector3 turned = Turn(math::MatrixFromQuaternion(sample.rotation), moved);
            local = {E.x + turned.x, E.y + turned.y, E.z + turned.z};
            break;
        }
        default:
            return false;
    }
    m_worldPosition = math::Vec3TransformCoord(world, local);
    return true;
}

bool CParticleObjectView::Update(bool updateFlag, const CInstance& instance, float frame, const EmitterSample& sample,
                                 bool softFogEdge, const ParticleCamera& camera,
                                 std::vector<CParticleBillboard*>& billboards, std::vector<CDrawInstance*>& polygons) {
    return Update(updateFlag, instance, frame, sample, softFogEdge, camera, instance.GetRotationMatrix(), billboards,
                  polygons);
}

// Returns true for a particle that is not shown; false means an unknown posture type or a polygon
// object that could not be updated. The lists are filled only on the visible path.
bool CParticleObjectView::Update(bool updateFlag, const CInstance& instance, float frame, const EmitterSample& sample,
                                 bool softFogEdge, const ParticleCamera& camera, const math::Matrix& rotation,
                                 std::vector<CParticleBillboard*>& billboards, std::vector<CDrawInstance*>& polygons) {
    const float x = ReferenceFrame(instance, frame);
    const int kind = m_emitter.m_kind;
    // The birth frame is included and the death frame is not: born at 20 with 40 frames to live,
    // the particle shows from 20 until just before 60. A lifetime of 0 means it shows at every
    // frame.
    m_visible = kind <= 3 && (m_emitter.m_childFrames == 0 || (m_birthFrame <= x && x < m_deathFrame));
    if (m_visible && !updateFlag)
        m_visible = false;
    if (!m_visible)
        return true;
    const float k = LifeFraction(x);

    // The defaults face the camera. Types 2, 3 and 5 fall back on them when there is no move
    // direction.
    math::Vector3 R = camera.right, U = camera.up, lookAt = camera.eye;
    bool facing = true;
    const math::Vector3 D = Turn(rotation, m_moveDirection);
    switch (m_emitter.m_postureType) {
        case 0:
            facing = false;
            break;
        case 1:
            break;
        case 2:
            if (!IsZero(m_moveDirection)) {
                // Crossing twice with the view normal leaves the part of the motion that lies in
                // the view plane, so the particle faces the camera with its up axis along its
                // visible movement.
                R = Unit(math::Vec3Cross(camera.normal, D));
                U = Unit(math::Vec3Cross(R, camera.normal));
            }
            break;
        case 3:
            if (!IsZero(m_moveDirection)) {
                U = D;
                R = Unit(math::Vec3Cross(m_emitter.m_direction, D));
            }
            break;
        // The target's position reaches only the polygon path, through lookAt; a billboard just
        // gets the fixed axes. Without an effect or a target, lookAt remains the camera's eye.
        case 4: {
            R = {1.0f, 0.0f, 0.0f};
            U = {0.0f, 1.0f, 0.0f};
            const CParticleEffect* effect = instance.GetEffect();
            const CEmitter* target = effect ? effect->GetEmitter(m_targetEmitterIndex) : nullptr;
            if (target) {
                const CEmitterPos p = target->GetPosition(x);
                lookAt = {p.x, p.y, p.z};
            }
            break;
        }
        case 5:
            if (!IsZero(m_moveDirection)) {
                U = D;
                R = Unit(math::Vec3Cross(m_emitterDirection, D));
            }
            break;
        default:
            return false;
    }

    // Straight blends from start to end over the life: from 0 to 90 at a life fraction of 0.25
    // gives 22.5.
    const float angles[3] = {m_angles[0] + (m_angles[1] - m_angles[0]) * k,
                             m_angles[2] + (m_angles[3] - m_angles[2]) * k,
                             m_angles[4] + (m_angles[5] - m_angles[4]) * k};
    const float size = (m_sizes[0] + (m_sizes[1] - m_sizes[0]) * k) * sample.size * instance.m_scale[0];
    const float widthFactor = (m_sizes[2] + (m_sizes[3] - m_sizes[2]) * k) * sample.sizeX;
    const float heightFactor = (m_sizes[4] + (m_sizes[5] - m_sizes[4]) * k) * sample.sizeY;
    const float alpha = FadeAlpha(x - m_birthFrame) * sample.alpha;

    if (kind == 0) {
        m_billboard.Update(x - m_birthFrame, m_worldPosition, rotation, facing, R, U, camera.normal,
                           widthFactor * size, heightFactor * size, m_sizes[6], m_sizes[7], angles[0], angles[1],
                           angles[2], sample.mulColor, sample.addColor, alpha, softFogEdge, sample.depth,
                           billboards);
    } else if (kind == 1) {
        return UpdatePolygonObject(instance, rotation, R, U, lookAt, size, widthFactor, heightFactor, angles, sample, alpha,
                                   camera, polygons);
    }
    return true;
}

bool CParticleObjectView::UpdatePolygonObject(const CInstance& instance, const math::Matrix& rotation,
                                              const math::Vector3& R,
                                              const math::Vector3& U, const math::Vector3& lookAt, float size,
                                              float widthFactor, float heightFactor, const float angles[3],
                                              const EmitterSample& sample, float alpha, const ParticleCamera& camera,
                                              std::vector<CDrawInstance*>& polygons) {
    if (!m_polyObject)
        return true;
    CPolyObject& object = *m_polyObject;
    object.m_position[0] = m_worldPosition.x;
    object.m_position[1] = m_worldPosition.y;
    object.m_position[2] = m_worldPosition.z;
    const int posture = m_emitter.m_postureType;
    if (posture == 0) {
        // The particle's own turns come first and the instance's rotation last. Only this posture
        // uses the angles for polygon objects.
        math::Matrix m = math::MatrixRotationY(angles[1]);
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationX(angles[0]));
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationZ(angles[2]));
        math::MatrixMultiplyInPlace(&m, rotation);
        object.m_rotation = m;
    } else if (posture == 5) {
        // The up axis runs along the motion and R serves as the forward row, so the camera plays
        // no part unless the move direction is zero.
        object.m_rotation = RowsMatrix(Unit(math::Vec3Cross(U, R)), U, R);
    } else {
        // Forward points from lookAt towards the particle. Up is rebuilt from forward and side,
        // since the U passed in need not be perpendicular to forward; crossing two perpendicular
        // unit vectors needs no further normalising.
        const math::Vector3 forward =
            Unit({m_worldPosition.x - lookAt.x, m_worldPosition.y - lookAt.y, m_worldPosition.z - lookAt.z});
        const math::Vector3 side = Unit(math::Vec3Cross(U, forward));
        const math::Vector3 up = math::Vec3Cross(forward, side);
        object.m_rotation = RowsMatrix(side, up, forward);
    }
    object.m_scale[0] = instance.m_scale[0] * widthFactor * size;
    object.m_scale[1] = instance.m_scale[1] * heightFactor * size;
    object.m_scale[2] = instance.m_scale[2] * size;
    const float mul[4] = {sample.mulColor.r, sample.mulColor.g, sample.mulColor.b, sample.mulColor.a};
    const float add[4] = {sample.addColor.r, sample.addColor.g, sample.addColor.b, sample.addColor.a};
    const float instanceMul[4] = {instance.m_mulColour.r, instance.m_mulColour.g, instance.m_mulColour.b,
                                  instance.m_mulColour.a};
    const float instanceAdd[4] = {instance.m_addColour.r, instance.m_addColour.g, instance.m_addColour.b,
                                  instance.m_addColour.a};
    // Multiplying colours combine by product and added ones by sum, so an instance with factors of
    // 1 and additions of 0 leaves the emitter's colours as they are.
    for (int i = 0; i < 4; ++i) {
        object.m_mulColour[i] = instanceMul[i] * mul[i];
        object.m_addColour[i] = instanceAdd[i] + add[i];
    }
    object.m_alpha = alpha;
    for (CMesh* mesh : object.m_meshes.m_meshes)
        mesh->m_alphaFactor = alpha;
    object.m_shadowOn = instance.m_receivesShadows;
    object.m_castShadow = instance.m_castsShadow;
    object.m_flag3 = instance.m_flag3;
    object.m_edgeOn = instance.m_options.size() > 2 && instance.m_options[2] != 0;
    if (!object.Update(camera.view, camera.projection, camera.milliseconds))
        return false;
    // Reached only after a successful update. The list borrows the pointer and this particle still
    // owns the object, so the list must not be used after Clear or destruction.
    polygons.push_back(&object);
    return true;
}

// Leaves the camera untouched for other kinds and still returns true. The birth and death frames
// are not tested here, so the caller has to pick a particle that is due.
bool CParticleObjectView::UpdateCamera(const EmitterSample& sample, const CInstance& instance, float frame,
                                       CSQT& camera) const {
    if (m_emitter.m_kind != 2)
        return true;
    const float x = ReferenceFrame(instance, frame);
    const CEmitterPos& E = sample.position;
    const math::Matrix R = instance.GetRotationMatrix();
    const float scale = instance.m_scale[0];
    // The emitter's position is scaled by the instance's first scale value alone, then turned, and
    // the instance's position is added afterwards.
    const math::Vector3 P = Turn(R, {E.x * scale, E.y * scale, E.z * scale});
    const S3D at = instance.GetPosition();
    const math::Vector3 position{at.x + P.x, at.y + P.y, at.z + P.z};

    math::Matrix O = math::MatrixFromQuaternion(sample.rotation);
    const CParticleEffect* effect = instance.GetEffect();
    const CEmitter* target =
        m_emitter.m_postureType == 4 && effect ? effect->GetEmitter(m_targetEmitterIndex) : nullptr;
    if (target) {
        const CEmitterPos t = target->GetPosition(x);
        const math::Vector3 d = Unit({t.x - E.x, t.y - E.y, t.z - E.z});
        // This is the cross product of the Y axis with d, so side stays level and the view does
        // not roll. For d = (0, 0, 1), side is (1, 0, 0), up is (0, 1, 0) and O is the identity.
        const math::Vector3 side = Unit({d.z, 0.0f, -d.x});
        const math::Vector3 up = math::Vec3Cross(d, side);
        // Columns side, up and d.
        O = math::Matrix{{{side.x, up.x, d.x, 0.0f}, {side.y, up.y, d.y, 0.0f}, {side.z, up.z, d.z, 0.0f}, {0, 0, 0, 1}}};
    }
    math::Matrix m = math::MatrixRotationY(-instance.m_yaw);
    math::MatrixMultiplyInPlace(&m, math::MatrixRotationX(-instance.m_pitch));
    math::MatrixMultiplyInPlace(&m, math::MatrixRotationZ(-instance.m_roll));
    math::MatrixMultiplyInPlace(&m, O);
    math::MatrixMultiplyInPlace(&m, math::MatrixTranslation(P));
    math::MatrixMultiplyInPlace(&m, math::MatrixTranslation({at.x, at.y, at.z}));
    camera.m_rotation = math::QuaternionFromMatrix(m);
    // The place comes from the separately computed sum; m supplies only the rotation.
    camera.m_translation = position;
    return true;
}

}  // namespace sealengine
