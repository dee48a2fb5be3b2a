/*
 * Checks how a single particle's view turns emitter settings into a birth frame, random values, a
 * path, a fade and visibility, without a graphics device. Each test fills an emitter, wraps it in
 * an effect and sets up a view from a generator with a known seed. It then compares the stored
 * draws, or asks for the position at a frame and reads it back in world space. Expected results
 * are worked out in the tests, by formula, by replaying the generator or as plain figures. Setup
 * must come before any question about position, and ComputePosition before the world position is
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/scene/particles/particle_object_view.h"
#include "engine3d/scene/model/instance.h"
#include "foundation/maths/m_rand.h"

namespace {

using sealengine::CEmitter;
using sealengine::CParticleEffect;
using sealengine::CParticleObjectView;
using sealengine::EmitterPosKey;
using sealengine::EmitterSample;
using sealengine::InterpolationType;

// Effects and instances are shared objects, so the smart pointers give up their reference through
// ReleaseShared instead of calling delete.
struct SharedRelease {
    void operator()(sealengine::CSharedObject* object) const { sealengine::ReleaseShared(object); }
};
using EffectPtr = std::unique_ptr<CParticleEffect, SharedRelease>;
using InstancePtr = std::unique_ptr<sealengine::CInstance, SharedRelease>;

// The last two position values, radius and angle, stay 0, so a particle is born exactly on the
// key's point.
EmitterPosKey KeyAtXyz(int frame, float x, float y = 0.0f, float z = 0.0f) {
    EmitterPosKey key;
    key.frame = frame;
    key.interpolation = InterpolationType::Linear;
    key.value = sealengine::CEmitterPos(x, y, z, 0.0f, 0.0f);
    return key;
}

// A camera-shake emitter: alive like the others, with no texture or model.
CEmitter Plain() {
    CEmitter e;
    e.m_kind = 3;
    // Type 1 uses the direction given below. Along +x, the distance travelled can be read straight
    // from the x coordinate.
    e.m_directionType = 1;
    e.m_direction = {1.0f, 0.0f, 0.0f};
    return e;
}

EffectPtr EffectOf(const std::vector<CEmitter>& emitters) {
    EffectPtr effect(new CParticleEffect("Fx\\Test", "Fx\\Test\\Test.3de"));
    effect->Emitters() = emitters;
    return effect;
}

// Keeps the effect alive together with the view that was set up from it. Members are destroyed in
// reverse order, so the view goes first.
struct Particle {
    EffectPtr effect;
    std::unique_ptr<CParticleObjectView> view = std::make_unique<CParticleObjectView>();
};

// Seeds with 0 on every call, so a test can repeat the draws with its own generator. `number` and
// `count` pick the particle's place among its siblings, which sets its birth frame.
Particle Make(const CEmitter& emitter, int number = 0, int count = 1) {
    Particle p;
    p.effect = EffectOf({emitter});
    math::CMRand rand;
    rand.SetSeed(0);
    EXPECT_TRUE(p.view->Setup(*p.effect, 0, number, count, rand, nullptr));
    return p;
}

// The particle's x at the frame (emitter standing at the origin).
float XAt(CParticleObjectView& view, const sealengine::CInstance& instance, float frame) {
    EmitterSample sample;
    EXPECT_TRUE(view.ComputePosition(sample, instance, frame));
    return view.GetWorldPosition().x;
}

TEST(ParticleObjectViewTest, LifeMotionAndFadeFollowTheFormulas) {
    InstancePtr instance(new sealengine::CInstance(nullptr, nullptr));
    // One table: each row an emitter along +x (keys at `first` and `last`,
    // count `count`), particle `number` and a frame. Expected values come
    // from the formulas: birth f0 + (f1 - f0) n / (c - 1); alive while
    // birth <= x < birth + life (always with life 0); time units t = age x
    // 0.03; distance s0 t' + g t'^2 / 2 with t' stopped where the speed
    // reaches 0, plus m k^e, m (1 - (1 - k)^-e) or m k by the curve e; fade
    // age / in, (life - age) / out, clamped.
    struct Row {
        const char* what;
        int first, last, count, number, life;
        float speed, acceleration, distance, curve, fadeIn, fadeOut;
        int link;
        float frame;
    };
    const Row rows[] = {
        {"count 1: born at the first key", 10, 40, 1, 0, 30, 2, 0, 0, 1, 0, 0, 0, 25},
        {"count 3: first at 0", 0, 40, 3, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10},
        {"count 3: second at 20", 0, 40, 3, 1, 0, 1, 0, 0, 1, 0, 0, 0, 10},
        {"count 3: third at 40", 0, 40, 3, 2, 0, 1, 0, 0, 1, 0, 0, 0, 50},
        {"life 0: visible before its birth", 10, 10, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, -100},
        {"life 30 from 10: just born", 10, 10, 1, 0, 30, 1, 0, 0, 1, 0, 0, 0, 10},
        {"life 30 from 10: not yet", 10, 10, 1, 0, 30, 1, 0, 0, 1, 0, 0, 0, 9.9f},
        {"life 30 from 10: last moment", 10, 10, 1, 0, 30, 1, 0, 0, 1, 0, 0, 0, 39.9f},
        {"life 30 from 10: gone at 40", 10, 10, 1, 0, 30, 1, 0, 0, 1, 0, 0, 0, 40},
        {"speed 4, acceleration -2: stopped at 4", 0, 0, 1, 0, 0, 4, -2, 0, 1, 0, 0, 0, 2.0f / 0.03f},
        {"and stays there", 0, 0, 1, 0, 0, 4, -2, 0, 1, 0, 0, 0, 200},
        {"before the stop", 0, 0, 1, 0, 0, 4, -2, 0, 1, 0, 0, 0, 30},
        {"speeding up", 0, 0, 1, 0, 0, 1, 2, 0, 1, 0, 0, 0, 50},
        {"curve 2: 2.5 of 10 at mid-life", 0, 0, 1, 0, 40, 0, 0, 10, 2, 0, 0, 0, 20},
        {"curve -2: 7.5 of 10 at mid-life", 0, 0, 1, 0, 40, 0, 0, 10, -2, 0, 0, 0, 20},
        {"curve 1: straight", 0, 0, 1, 0, 40, 0, 0, 10, 1, 0, 0, 0, 10},
        {"fade-in half way at age 5", 0, 0, 1, 0, 40, 0, 0, 0, 1, 10, 10, 0, 5},
        {"between the fades", 0, 0, 1, 0, 40, 0, 0, 0, 1, 10, 10, 0, 20},
        {"fade-out half way at age 35", 0, 0, 1, 0, 40, 0, 0, 0, 1, 10, 10, 0, 35},
        {"link type 5 fails", 0, 0, 1, 0, 40, 1, 0, 0, 1, 0, 0, 5, 10},
    };
    for (const Row& r : rows) {
        CEmitter e = Plain();
        // The path stands still along x at 0, so only the motion moves it.
        e.m_positionKeys = {KeyAtXyz(r.first, 0), KeyAtXyz(r.last, 0)};
        e.m_count = r.count;
        e.m_childFrames = r.life;
        e.m_speed = {r.speed, 0.0f};
        e.m_acceleration = {r.acceleration, 0.0f};
        e.m_moveDistance = {r.distance, 0.0f};
        e.m_moveCurve = {r.curve, 0.0f};
        e.m_alphaFadeInFrames = {r.fadeIn, 0.0f};
        e.m_alphaFadeOutFrames = {r.fadeOut, 0.0f};
        e.m_emitterLinkType = r.link;
        Particle p = Make(e, r.number, r.count);

        // With keys at 0 and 40 and count 3, particle 1 is born at 0 + 40 * 1 / 2 = 20. A count of
        // 1 is handled apart because the divisor count - 1 would be 0.
        const float birth = r.count > 1 ? r.first + static_cast<float>(r.last - r.first) * r.number / (r.count - 1)
                                        : static_cast<float>(r.first);
        // The birth frame is included and the end excluded: with birth 10 and life 30, frame 39.9
        // shows the particle and frame 40 does not.
        const bool visible = r.life == 0 || (birth <= r.frame && r.frame < birth + static_cast<float>(r.life));
        // Age is not clamped and may be negative. The row at frame -100 has age -110, so t is -3.3
        // and at speed 1 the particle is expected at x -3.3.
        const float age = r.frame - birth;
        const float k = r.life < 1 ? 0.0f : std::clamp(age / static_cast<float>(r.life), 0.0f, 1.0f);
        const float t = age * 0.03f;
        // Only a negative acceleration can stop the motion, which also keeps 0 out of the divisor.
        // Speed 4 and acceleration -2 stop at t 2; without the limit the particle would turn back.
        const float tm = r.acceleration < 0 ? std::min(t, -r.speed / r.acceleration) : t;
        float d = r.speed * tm + r.acceleration * tm * tm * 0.5f;
        // Curves from -1 to 1 all count as straight. At k 0.5 and distance 10, curve 2 gives 10 *
        // 0.25 = 2.5, and curve -2 gives 10 * (1 - 0.25) = 7.5.
        if (r.distance != 0)
            d += r.curve > 1    ? r.distance * std::pow(k, r.curve)
                 : r.curve < -1 ? r.distance * (1 - std::pow(1 - k, -r.curve))
                                : r.distance * k;
        // Fade-in is tested first and wins if the two spans overlap. With both at 10 and life 40,
        // age 5 gives 5 / 10 and age 35 gives (40 - 35) / 10, both 0.5.
        float fade = 1.0f;
        if (r.fadeIn != 0 && age < r.fadeIn)
            fade = age / r.fadeIn;
        else if (r.fadeOut != 0 && age >= r.life - r.fadeOut)
            fade = (r.life - age) / r.fadeOut;
        fade = std::clamp(fade, 0.0f, 1.0f);

        EXPECT_FLOAT_EQ(p.view->m_birthFrame, birth) << r.what;
        EmitterSample sample;
        const bool linked = r.link <= 3;
        // An unsupported link type is reported by the return value, and such rows end here because
        // no position is defined for them.
        EXPECT_EQ(p.view->ComputePosition(sample, *instance, r.frame), linked) << r.what;
        if (!linked)
            continue;
        EXPECT_NEAR(p.view->GetWorldPosition().x, d, 1e-4f) << r.what;
        EXPECT_NEAR(p.view->FadeAlpha(age), fade, 1e-6f) << r.what;
        std::vector<sealengine::CParticleBillboard*> billboards;
        std::vector<sealengine::CDrawInstance*> polygons;
        // Update returns true even for a particle outside its life, so its result says nothing
        // about visibility; that is read from IsVisible.
        EXPECT_TRUE(p.view->Update(true, *instance, r.frame, sample, true, sealengine::ParticleCamera(), billboards,
                                   polygons));
        EXPECT_EQ(p.view->IsVisible(), visible) << r.what;
        // A clear update flag hides a living particle.
        EXPECT_TRUE(p.view->Update(false, *instance, r.frame, sample, true, sealengine::ParticleCamera(),
                                   billboards, polygons));
        EXPECT_FALSE(p.view->IsVisible()) << r.what;
    }
    // The hand-worked figures of the table's rows.
    CEmitter e = Plain();
    // The loop above computes its expectations with formulas, so these literals guard against the
    // same mistake on both sides. At frame 200 t is 6 but stops at 2: 4 * 2 - 2 * 4 / 2 = 4.
    e.m_speed = {4, 0};
    e.m_acceleration = {-2, 0};
    EXPECT_NEAR(XAt(*Make(e).view, *instance, 200), 4.0f, 1e-5f);
    // Starting again from Plain clears speed and acceleration, leaving the curve as the only
    // motion.
    e = Plain();
    e.m_childFrames = 40;
    e.m_moveDistance = {10, 0};
    e.m_moveCurve = {2, 0};
    EXPECT_NEAR(XAt(*Make(e).view, *instance, 20), 2.5f, 1e-5f);
    e.m_moveCurve = {-2, 0};
    EXPECT_NEAR(XAt(*Make(e).view, *instance, 20), 7.5f, 1e-5f);
    // A negative drawn fade counts as none.
    e.m_alphaFadeInFrames = {-4, 0};
    EXPECT_EQ(Make(e).view->m_fadeIn, 0.0f);
}

// Setup takes its random values from one stream, so one draw added, dropped or moved shifts all
// those after it. The test replays the stream from the same seed and compares every stored value.
TEST(ParticleObjectViewTest, DrawsComeInTheirOrderAndRangeZeroTakesNone) {
    CEmitter e;
    e.m_kind = 3;
    e.m_directionType = 0;
    // The order matters, as the code below indexes this table: 0 to 8 are sizes and offsets, 9 to
    // 12 the motion, 13 to 18 the rotations, 19 and 20 the fades.
    sealengine::CParamWithRandRange* params[] = {
        &e.m_startSize, &e.m_endSize, &e.m_startSizeX, &e.m_endSizeX, &e.m_startSizeY, &e.m_endSizeY,
        &e.m_offsetX, &e.m_offsetY, &e.m_offsetZ, &e.m_speed, &e.m_acceleration, &e.m_moveDistance,
        &e.m_moveCurve, &e.m_startRotationX, &e.m_endRotationX, &e.m_startRotationY, &e.m_endRotationY,
        &e.m_startRotationZ, &e.m_endRotationZ, &e.m_alphaFadeInFrames, &e.m_alphaFadeOutFrames};
    for (std::size_t i = 0; i < std::size(params); ++i)
        *params[i] = {10.0f + static_cast<float>(i), 2.0f};
    // offsetY and speed keep their value and take no draw.
    e.m_offsetY.range = 0.0f;
    e.m_speed.range = 0.0f;
    Particle p = Make(e);

    math::CMRand rand;
    rand.SetSeed(0);
    auto u = [&] { return static_cast<float>(rand.NextDouble()); };
    // The range is centred on the value: value 10, range 2 and a draw of 0.75 give 10 + 2 * 0.25 =
    // 10.5. With range 0 the generator must not be called at all.
    auto drawn = [&](const sealengine::CParamWithRandRange& param) {
        return param.range == 0.0f ? param.value : param.value + param.range * (u() - 0.5f);
    };
    float sizes[9];
    for (int i = 0; i < 9; ++i)
        sizes[i] = drawn(*params[i]);
    // Separate declarators are evaluated left to right, so x, y and z take their draws in that
    // order. As arguments of one call their order would be unspecified.
    const float x = u() - 0.5f, y = u() - 0.5f, z = u() - 0.5f;
    const float length = std::sqrt(x * x + y * y + z * z);
    // Leaving this call out would shift every value from the acceleration on; speed has range 0
    // and draws nothing.
    u();  // the unused draw
    const float speed = drawn(e.m_speed), acceleration = drawn(e.m_acceleration);
    const float distance = drawn(e.m_moveDistance), curve = drawn(e.m_moveCurve);
    float angles[6];
    for (int i = 0; i < 6; ++i)
        angles[i] = drawn(*params[13 + i]);
    const float fadeIn = drawn(e.m_alphaFadeInFrames), fadeOut = drawn(e.m_alphaFadeOutFrames);

    const CParticleObjectView& v = *p.view;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(v.m_sizes[i], sizes[i]) << i;
    // Entry 7 is offsetY, whose value is 10 + 7 with no range. The speed below is likewise 10 + 9
    // = 19.
    EXPECT_EQ(v.m_sizes[7], 17.0f);
    EXPECT_FLOAT_EQ(v.m_moveDirection.x, x / length);
    EXPECT_FLOAT_EQ(v.m_moveDirection.y, y / length);
    EXPECT_FLOAT_EQ(v.m_moveDirection.z, z / length);
    EXPECT_EQ(v.m_speed, 19.0f);
    EXPECT_EQ(v.m_speed, speed);
    EXPECT_EQ(v.m_acceleration, acceleration);
    EXPECT_EQ(v.m_moveDistance, distance);
    EXPECT_EQ(v.m_moveCurve, curve);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v.m_angles[i], angles[i]) << i;
    EXPECT_EQ(v.m_fadeIn, fadeIn);
    EXPECT_EQ(v.m_fadeOut, fadeOut);
}

TEST(ParticleObjectViewTest, DirectionsSpawnsAndLinks) {
    InstancePtr instance(new sealengine::CInstance(nullptr, nullptr));
    CEmitter e = Plain();
    e.m_direction = {0.0f, 3.0f, 4.0f};
    e.m_speed = {10.0f, 0.0f};
    // Given direction, cone 0: exactly along it.
    Particle given = Make(e);
    // The given direction (0, 3, 4) has length 5 and is normalised to (0, 0.6, 0.8).
    EXPECT_FLOAT_EQ(given.view->m_moveDirection.y, 0.6f);
    EXPECT_FLOAT_EQ(given.view->m_moveDirection.z, 0.8f);
    // A cone of 30 degrees stays within it.
    e.m_directionAngle = 30.0f;
    for (int n = 0; n < 20; ++n) {
        Particle cone = Make(e, n, 20);
        const auto& d = cone.view->m_moveDirection;
        // For unit vectors the dot product with the axis (0, 0.6, 0.8) is the cosine of the angle
        // between them, so within 30 degrees means at least about 0.866. The small margin absorbs
        // rounding.
        EXPECT_GE(d.y * 0.6f + d.z * 0.8f, std::cos(30.0f * 3.1415927f / 180.0f) - 1e-6f) << n;
    }
    e.m_directionAngle = 0.0f;

    // A position key's radius and angle place the birth on the horizontal
    // plane; the spawn direction is that offset's.
    CEmitter spawn = Plain();
    // Radius 2 at angle 90 gives an offset of -2 along z, so the birth is at x 1 and z 3 - 2 = 1.
    // Direction type 6 normalises the offset to z -1.
    EmitterPosKey key = KeyAtXyz(0, 1.0f, 2.0f, 3.0f);
    key.value.radius = 2.0f;
    key.value.angle = 90.0f;
    spawn.m_positionKeys = {key};
    spawn.m_directionType = 6;
    Particle born = Make(spawn);
    EXPECT_NEAR(born.view->m_spawnOffset.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(born.view->m_spawnOffset.z, -2.0f);
    EXPECT_FLOAT_EQ(born.view->m_spawnPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(born.view->m_spawnPosition.z, 1.0f);
    EXPECT_FLOAT_EQ(born.view->m_moveDirection.z, -1.0f);

    // Link types: 0 stays at the birth, 1 follows the emitter, 3 also turns
    // with it; any other value fails.
    EmitterSample sample;
    sample.position = sealengine::CEmitterPos(5.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // A quarter turn about y: +x goes to -z.
    sample.rotation = {0.0f, std::sin(3.1415927f / 4), 0.0f, std::cos(3.1415927f / 4)};
    struct Case {
        int link;
        bool ok;
        math::Vector3 expected;
    };
    const float d = 10.0f * 30 * 0.03f;  // frame 30 at speed 10
    e.m_direction = {1.0f, 0.0f, 0.0f};
    // The distance d is 10 * 0.9 = 9. Type 2 turns with the emitter without following it, giving z
    // -9 at x 0, while type 3 does both and ends at x 5, z -9.
    for (const Case& c : {Case{0, true, {d, 0, 0}}, Case{1, true, {5 + d, 0, 0}}, Case{2, true, {0, 0, -d}},
                          Case{3, true, {5, 0, -d}}, Case{4, false, {}}, Case{5, false, {}}}) {
        e.m_emitterLinkType = c.link;
        Particle p = Make(e);
        ASSERT_EQ(p.view->ComputePosition(sample, *instance, 30.0f), c.ok) << c.link;
        if (!c.ok)
            continue;
        EXPECT_NEAR(p.view->GetWorldPosition().x, c.expected.x, 1e-4f) << c.link;
        EXPECT_NEAR(p.view->GetWorldPosition().z, c.expected.z, 1e-4f) << c.link;
    }
    // The instance's world matrix carries the result.
    e.m_emitterLinkType = 0;
    // Scale applies before translation: the 9 units travelled become 18, and the instance's x of 1
    // makes 19. There is no motion along y, so y is just the instance's 2.
    instance->SetPosition(1.0f, 2.0f, 3.0f);
    instance->m_scale[0] = 2.0f;
    Particle moved = Make(e);
    ASSERT_TRUE(moved.view->ComputePosition(sample, *instance, 30.0f));
    EXPECT_NEAR(moved.view->GetWorldPosition().x, 1.0f + 2.0f * d, 1e-4f);
    EXPECT_NEAR(moved.view->GetWorldPosition().y, 2.0f, 1e-6f);
}

// Gravity runs on the full time while the emitter's own motion stops. At frame 100 t is 3: the
// fall is 9 * 9.80665 / 2, about 44.13, but x stays at 4, reached at t 2.
TEST(ParticleObjectViewTest, FreeFallUsesTheUnstoppedTime) {
    InstancePtr instance(new sealengine::CInstance(nullptr, nullptr));
    CEmitter e = Plain();
    e.m_speed = {4.0f, 0.0f};
    e.m_acceleration = {-2.0f, 0.0f};
    e.m_freeFall = true;
    Particle plain = Make(e);
    const float t = 100 * 0.03f;
    EmitterSample sample;
    ASSERT_TRUE(plain.view->ComputePosition(sample, *instance, 100.0f));
    EXPECT_NEAR(plain.view->GetWorldPosition().y, -t * t * 9.80665f * 0.5f, 1e-4f);
    EXPECT_NEAR(plain.view->GetWorldPosition().x, 4.0f, 1e-5f);
    // With mass and air resistance set, the fall approaches a constant speed M g / R, about 39.2.
    // Here (3 - 0.528 * 4) * 39.2 gives a drop of about 34.9, less than the 44.13 without drag.
    e.m_mass = 2.0f;
    e.m_airResistance = 0.5f;
    Particle air = Make(e);
    ASSERT_TRUE(air.view->ComputePosition(sample, *instance, 100.0f));
    const float M = 2.0f, R = 0.5f;
    EXPECT_NEAR(air.view->GetWorldPosition().y, -(t - (1 - std::exp(-(R / M) * t)) * (M / R)) * (M * 9.80665f / R),
                1e-3f);
}

}  // namespace
