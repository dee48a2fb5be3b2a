/*
 * Checks how one particle of an emitter is set up and moved. Each test fills in a CEmitter by
 * hand, wraps it in an effect and lets Make set up a view with a random generator seeded with 0.
 * It then reads the drawn fields directly, or asks the view for its position, visibility or fade
 * at a frame. Expected values come from formulas worked out here, or from a second generator with
 * the same seed that repeats the draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine3d/particles/particle_effect.h"
#include "engine3d/particles/particle_object_view.h"
#include "engine3d/scene/instance.h"
#include "foundation/m_rand.h"

namespace {

using sealengine::CEmitter;
using sealengine::CParticleEffect;
using sealengine::CParticleObjectView;
using sealengine::EmitterPosKey;
using sealengine::EmitterSample;
using sealengine::InterpolationType;

// Effects and instances are shared objects, so the smart pointers give them up through
// ReleaseShared instead of deleting them.
struct SharedRelease {
    void operator()(sealengine::CSharedObject* object) const { sealengine::ReleaseShared(object); }
};
using EffectPtr = std::unique_ptr<CParticleEffect, SharedRelease>;
using InstancePtr = std::unique_ptr<sealengine::CInstance, SharedRelease>;

EmitterPosKey Key(int frame, float x, float y = 0.0f, float z = 0.0f) {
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
    // Type 1 moves along the direction given below, so with no cone angle the path is exactly +x.
    e.m_directionType = 1;
    e.m_direction = {1.0f, 0.0f, 0.0f};
    return e;
}

EffectPtr EffectOf(const std::vector<CEmitter>& emitters) {
    EffectPtr effect(new CParticleEffect("Fx\\Test", "Fx\\Test\\Test.3de"));
    effect->Emitters() = emitters;
    return effect;
}

// Members are destroyed in reverse order, so the view goes before the effect it was set up from.
struct Particle {
    EffectPtr effect;
    std::unique_ptr<CParticleObjectView> view = std::make_unique<CParticleObjectView>();
};

// Every call starts a new generator from seed 0. Two particles from the same emitter, number and
// count therefore come out alike, and a test can repeat the draws with its own generator.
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
    // The default sample leaves the emitter unmoved and unturned, so x comes from the particle's
    // own motion and the instance.
    EmitterSample sample;
    EXPECT_TRUE(view.ComputePosition(sample, instance, frame));
    return view.GetWorldPosition().x;
}

TEST(ParticleObjectViewTest, LifeMotionAndFadeFollowTheFormulas) {
    InstancePtr instance(new sealengine::CInstance(nullptr, nullptr));
    // Moved distance along +x by the formulas, with t in time units of
    // frames x 0.03, k the life fraction.
    auto distance = [](float s0, float g, float m, float e, float t, float k) {
        // A braking particle stops where its speed reaches 0 and never runs backwards: speed 4
        // with acceleration -2 stops at t = 2, after 4 * 2 - 2 * 4 / 2 = 4 units.
        float tm = g < 0.0f ? std::min(t, -s0 / g) : t;
        float d = s0 * tm + g * tm * tm * 0.5f;
        // A curve above 1 starts slowly, one below -1 starts fast, and anything between is a
        // straight line in k.
        if (m != 0.0f)
            d += e > 1.0f ? m * std::pow(k, e) : e < -1.0f ? m * (1.0f - std::pow(1.0f - k, -e)) : m * k;
        return d;
    };
    struct Case {
        const char* what;
        float speed, acceleration, moveDistance, moveCurve;
        int childFrames;
        float frame;
        float expectedX;
    };
    // The curve rows are worked by hand for distance 10. At frame 20 of 40, k is 0.5, so curve 2
    // gives 10 * 0.25 = 2.5 and curve -2 gives 10 * (1 - 0.25) = 7.5. Past the life k stays at 1,
    // which gives the full 10.
    const Case cases[] = {
        {"stops after 2 units at 4", 4, -2, 0, 1, 0, 2.0f / 0.03f, 4.0f},
        {"stays at the stop", 4, -2, 0, 1, 0, 200, 4.0f},
        {"before the stop", 4, -2, 0, 1, 0, 30, distance(4, -2, 0, 1, 0.9f, 0)},
        {"steady speed", 3, 0, 0, 1, 0, 50, distance(3, 0, 0, 1, 1.5f, 0)},
        {"speeding up", 1, 2, 0, 1, 0, 50, distance(1, 2, 0, 1, 1.5f, 0)},
        {"curve 2 at mid-life", 0, 0, 10, 2, 40, 20, 2.5f},
        {"curve -2 at mid-life", 0, 0, 10, -2, 40, 20, 7.5f},
        {"curve 1 straight", 0, 0, 10, 1, 40, 10, 2.5f},
        {"past the life", 0, 0, 10, 2, 40, 80, 10.0f},
        {"no life: k is 0", 0, 0, 10, 2, 0, 20, 0.0f},
    };
    for (const Case& c : cases) {
        CEmitter e = Plain();
        // The second number is the random range; 0 makes the value exact, whatever the generator
        // yields.
        e.m_speed = {c.speed, 0.0f};
        e.m_acceleration = {c.acceleration, 0.0f};
        e.m_moveDistance = {c.moveDistance, 0.0f};
        e.m_moveCurve = {c.moveCurve, 0.0f};
        e.m_childFrames = c.childFrames;
        // The emitter has no position keys, so the particle is born at frame 0 and the frame is
        // also its age.
        Particle p = Make(e);
        EXPECT_NEAR(XAt(*p.view, *instance, c.frame), c.expectedX, 1e-4f) << c.what;
    }
}

TEST(ParticleObjectViewTest, BirthsVisibilityAndFades) {
    InstancePtr instance(new sealengine::CInstance(nullptr, nullptr));
    CEmitter e = Plain();
    e.m_positionKeys = {Key(0, 0), Key(40, 4)};
    // count 3 over keys 0 and 40: births 0, 20, 40; count 1 at the first key.
    for (int n = 0; n < 3; ++n)
        EXPECT_FLOAT_EQ(Make(e, n, 3).view->m_birthFrame, 20.0f * n) << n;
    e.m_positionKeys = {Key(10, 0), Key(40, 4)};
    // A single particle has no spacing to work out; it is born at the first key, not at frame 0.
    EXPECT_FLOAT_EQ(Make(e, 0, 1).view->m_birthFrame, 10.0f);

    struct Case {
        int childFrames;
        float frame;
        bool visible;
    };
    // Born at 10: life 30 is [10, 40); life 0 is every frame.
    for (const Case& c : {Case{30, 9.9f, false}, Case{30, 10, true}, Case{30, 39.9f, true}, Case{30, 40, false},
                          Case{0, -100, true}, Case{0, 1e6f, true}}) {
        // The keys at 10 and 40 are still set, so each particle here is born at 10 and a life of
        // 30 ends just before 40.
        e.m_childFrames = c.childFrames;
        Particle p = Make(e);
        std::vector<sealengine::CParticleBillboard*> billboards;
        std::vector<sealengine::CDrawInstance*> polygons;
        // An unborn or dead particle is not a failure: Update still returns true and only the
        // visibility changes.
        EXPECT_TRUE(p.view->Update(true, *instance, c.frame, EmitterSample(), true, sealengine::ParticleCamera(),
                                   billboards, polygons));
        EXPECT_EQ(p.view->IsVisible(), c.visible) << c.childFrames << " " << c.frame;
        // A clear update flag hides a living particle.
        EXPECT_TRUE(p.view->Update(false, *instance, c.frame, EmitterSample(), true, sealengine::ParticleCamera(),
                                   billboards, polygons));
        EXPECT_FALSE(p.view->IsVisible());
    }

    // With life 40 and both fades 10 frames long, age 5 gives 5 / 10 = 0.5 and age 35 gives (40 -
    // 35) / 10 = 0.5. Past the life the alpha stays at 0.
    e.m_childFrames = 40;
    e.m_alphaFadeInFrames = {10, 0};
    e.m_alphaFadeOutFrames = {10, 0};
    Particle p = Make(e);
    for (auto [age, alpha] : {std::pair{0.0f, 0.0f}, {5.0f, 0.5f}, {20.0f, 1.0f}, {35.0f, 0.5f}, {40.0f, 0.0f},
                              {50.0f, 0.0f}})
        EXPECT_FLOAT_EQ(p.view->FadeAlpha(age), alpha) << age;
    // A negative drawn fade counts as none.
    e.m_alphaFadeInFrames = {-4, 0};
    EXPECT_EQ(Make(e).view->m_fadeIn, 0.0f);
}

TEST(ParticleObjectViewTest, DrawsComeInTheirOrderAndRangeZeroTakesNone) {
    CEmitter e;
    e.m_kind = 3;
    // Type 0 takes its direction from the generator, so those draws fall between the offsets and
    // the speed.
    e.m_directionType = 0;
    // Listed in the order of their draws, apart from the direction's, which come after entry 8.
    // The indices used below depend on this order: 0 to 8 are sizes and offsets, 13 to 18 the
    // angles.
    sealengine::CParamWithRandRange* params[] = {
        &e.m_startSize, &e.m_endSize, &e.m_startSizeX, &e.m_endSizeX, &e.m_startSizeY, &e.m_endSizeY,
        &e.m_offsetX, &e.m_offsetY, &e.m_offsetZ, &e.m_speed, &e.m_acceleration, &e.m_moveDistance,
        &e.m_moveCurve, &e.m_startRotationX, &e.m_endRotationX, &e.m_startRotationY, &e.m_endRotationY,
        &e.m_startRotationZ, &e.m_endRotationZ, &e.m_alphaFadeInFrames, &e.m_alphaFadeOutFrames};
    // Each parameter gets its own value, 10, 11, 12 and so on, with range 2, so a draw lands
    // within 1 of it.
    for (std::size_t i = 0; i < std::size(params); ++i)
        *params[i] = {10.0f + static_cast<float>(i), 2.0f};
    // offsetY and speed keep their value and take no draw.
    e.m_offsetY.range = 0.0f;
    e.m_speed.range = 0.0f;
    Particle p = Make(e);

    math::CMRand rand;
    // The same seed as in Make. From here the draws must be repeated in exactly the view's order;
    // one too many or too few shifts all the later values.
    rand.SetSeed(0);
    auto u = [&] { return static_cast<float>(rand.NextDouble()); };
    // A zero range must return before u() is called, since even an ignored draw would move the
    // sequence on.
    auto drawn = [&](const sealengine::CParamWithRandRange& param) {
        return param.range == 0.0f ? param.value : param.value + param.range * (u() - 0.5f);
    };
    float sizes[9];
    for (int i = 0; i < 9; ++i)
        sizes[i] = drawn(*params[i]);
    // Declarators are evaluated left to right, so x, y and z take their draws in that order; as
    // arguments of one call the order would not be fixed.
    const float x = u() - 0.5f, y = u() - 0.5f, z = u() - 0.5f;
    const float length = std::sqrt(x * x + y * y + z * z);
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
    // Entry 7, offsetY, has range 0 and keeps 10 + 7 exactly; the speed, entry 9, likewise keeps
    // 19.
    EXPECT_EQ(v.m_sizes[7], 17.0f);
    // The normalised direction is compared with a rounding tolerance, while the plain draws have
    // to match bit for bit.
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
    // The given direction is normalised: (0, 3, 4) has length 5, so it becomes (0, 0.6, 0.8).
    EXPECT_FLOAT_EQ(given.view->m_moveDirection.y, 0.6f);
    EXPECT_FLOAT_EQ(given.view->m_moveDirection.z, 0.8f);
    // A cone of 30 degrees stays within it.
    e.m_directionAngle = 30.0f;
    for (int n = 0; n < 20; ++n) {
        Particle cone = Make(e, n, 20);
        const auto& d = cone.view->m_moveDirection;
        // Both vectors have length 1, so their dot product is the cosine of the angle between
        // them; within 30 degrees it is at least about 0.866.
        EXPECT_GE(d.y * 0.6f + d.z * 0.8f, std::cos(30.0f * 3.1415927f / 180.0f) - 1e-6f) << n;
    }
    // The emitter is used again for the link cases, which need an exact direction.
    e.m_directionAngle = 0.0f;

    // A position key's radius and angle place the birth on the horizontal
    // plane; the spawn direction is that offset's.
    CEmitter spawn = Plain();
    // Radius 2 at 90 degrees gives the offset (0, -2) in x and z. Added to the key's (1, 2, 3), it
    // puts the birth at x = 1 and z = 3 - 2 = 1, and its unit direction is -z.
    EmitterPosKey key = Key(0, 1.0f, 2.0f, 3.0f);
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
    // This is 9 units. Link 1 then ends at x = 5 + 9 = 14, link 2 turns the path to z = -9 without
    // moving it to the emitter, and link 3 does both.
    const float d = 10.0f * 30 * 0.03f;  // frame 30 at speed 10
    e.m_direction = {1.0f, 0.0f, 0.0f};
    for (const Case& c : {Case{0, true, {d, 0, 0}}, Case{1, true, {5 + d, 0, 0}}, Case{2, true, {0, 0, -d}},
                          Case{3, true, {5, 0, -d}}, Case{4, false, {}}, Case{5, false, {}}}) {
        e.m_emitterLinkType = c.link;
        Particle p = Make(e);
        ASSERT_EQ(p.view->ComputePosition(sample, *instance, 30.0f), c.ok) << c.link;
        // A refused link type has no position to compare.
        if (!c.ok)
            continue;
        EXPECT_NEAR(p.view->GetWorldPosition().x, c.expected.x, 1e-4f) << c.link;
        EXPECT_NEAR(p.view->GetWorldPosition().z, c.expected.z, 1e-4f) << c.link;
    }
    // The instance's world matrix carries the result.
    e.m_emitterLinkType = 0;
    instance->SetPosition(1.0f, 2.0f, 3.0f);
    // Only x is scaled, and before the translation: 1 + 2 * 9 = 19. The particle's y is 0, so the
    // world y is just the instance's 2. The sample's x of 5 plays no part with link 0.
    instance->m_scale[0] = 2.0f;
    Particle moved = Make(e);
    ASSERT_TRUE(moved.view->ComputePosition(sample, *instance, 30.0f));
    EXPECT_NEAR(moved.view->GetWorldPosition().x, 1.0f + 2.0f * d, 1e-4f);
    EXPECT_NEAR(moved.view->GetWorldPosition().y, 2.0f, 1e-6f);
}

TEST(ParticleObjectViewTest, FreeFallUsesTheUnstoppedTime) {
    InstancePtr instance(new sealengine::CInstance(nullptr, nullptr));
    CEmitter e = Plain();
    e.m_speed = {4.0f, 0.0f};
    e.m_acceleration = {-2.0f, 0.0f};
    e.m_freeFall = true;
    Particle plain = Make(e);
    // t is 3, but the sideways motion stops at t = 2, after 4 units. The fall goes on for the full
    // 3, to y = -9 * 9.80665 / 2, about -44.13; using the stopped time would give only -19.61.
    const float t = 100 * 0.03f;
    EmitterSample sample;
    ASSERT_TRUE(plain.view->ComputePosition(sample, *instance, 100.0f));
    EXPECT_NEAR(plain.view->GetWorldPosition().y, -t * t * 9.80665f * 0.5f, 1e-4f);
    EXPECT_NEAR(plain.view->GetWorldPosition().x, 4.0f, 1e-5f);
    e.m_mass = 2.0f;
    e.m_airResistance = 0.5f;
    Particle air = Make(e);
    ASSERT_TRUE(air.view->ComputePosition(sample, *instance, 100.0f));
    // Air resistance limits the falling speed to M * g / R, about 39.23. With M / R = 4 and t = 3
    // the fall is (3 - 4 * (1 - exp(-0.75))) * 39.23, about 34.89, less than the 44.13 without
    // air.
    const float M = 2.0f, R = 0.5f;
    EXPECT_NEAR(air.view->GetWorldPosition().y, -(t - (1 - std::exp(-(R / M) * t)) * (M / R)) * (M * 9.80665f / R),
                1e-3f);
}

}  // namespace
