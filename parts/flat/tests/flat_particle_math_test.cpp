/*
 * Pins down the arithmetic behind Flat particles: how many are emitted per frame, how they fade,
 * fall, travel, scale and turn, and where and in which direction they start. Each test fills in an
 * emitter and compares results with values worked out by hand or by a plain reference version.
 * Random functions are also checked for how many words they draw, because one draw more or less
 * would shift what later calls on the same generator receive. Fixed seeds make the runs
 * repeatable.
 */
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/maths/m_rand.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_particle_math.h"

namespace partsengine {
namespace {

using math::Vector3;
using Emitter = std::unique_ptr<CFlatEmitterData, CFlatReleaser<CFlatEmitterData>>;

// Sets the life and its reciprocal together, since they must agree. The life must not be 0, which
// would make the reciprocal infinite.
Emitter MakeEmitter(int life) {
    Emitter e(new CFlatEmitterData);
    e->m_life = life;
    e->m_lifeReciprocal = 1.0f / static_cast<float>(life);
    return e;
}

// How many words a call drew: the next word of rand against a twin's.
int DrawsTaken(math::CMRand& rand, std::uint32_t seed) {
    // Takes one word from rand, so call it after the last use of that generator. The word's
    // position in a fresh stream of the same seed is the number of words drawn before it. A word
    // that happened to occur earlier as well would give too low a count, and -1 means it wasn't
    // found among the first 20000.
    const std::uint32_t next = rand.NextUInt();
    math::CMRand twin;
    twin.SetSeed(seed);
    for (int i = 0; i < 20000; ++i)
        if (twin.NextUInt() == next)
            return i;
    return -1;
}

float Length(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(FlatParticleMath, EmissionSchedule) {
    struct Case {
        int count, frames;
        std::vector<int> expected;
    };
    // Wherever there is at least one frame, the entries add up to the count: 7 over 2 gives 3 + 4.
    // A count of 0 over 3 emits one and balances it with -1, and 1 over 4 yields only three
    // entries. Zero frames give an empty schedule.
    const Case cases[] = {
        {3, 5, {1, 0, 1, 0, 1}},
        {7, 2, {3, 4}},
        {1, 4, {1, 0, 0}},
        {5, 5, {1, 1, 1, 1, 1}},
        {4, 1, {4}},
        {0, 3, {1, 0, -1}},
        {2, 3, {1, 0, 1}},
        {INT_MAX, 1, {INT_MAX}},
        {5, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlatEmissionSchedule(c.count, c.frames), c.expected) << c.count << " over " << c.frames;
    // A huge count still sums to the count, saturating instead of wrapping.
    const std::vector<int> big = FlatEmissionSchedule(INT_MAX, 2);
    ASSERT_EQ(big.size(), 2u);
    // Summed as long long so that the check itself can't overflow an int.
    EXPECT_EQ(static_cast<long long>(big[0]) + big[1], INT_MAX);
}

TEST(FlatParticleMath, FadeAlpha) {
    struct Case {
        int fadeIn, fadeOut, age, alpha;
    };
    // The life is 10. Fading in over 5 frames gives 255 * 2 / 5 = 102 at age 2. Fading out over 4
    // leaves 2 of 4 frames at age 8, so 127.5 is cut to 127. Negative lengths mean no fade, and a
    // fade-in longer than the life just never completes: 255 * 9 / 20 is cut to 114.
    const Case cases[] = {{5, 0, 2, 102}, {5, 0, 0, 0},   {5, 0, 5, 255},   {0, 4, 8, 127}, {0, 4, 6, 255},
                          {0, 4, 9, 63},  {0, 0, 9, 255}, {-3, -3, 9, 255}, {5, 4, 3, 153}, {20, 0, 9, 114}};
    for (const Case& c : cases) {
        Emitter e = MakeEmitter(10);
        e->m_fadeInFrames = c.fadeIn;
        e->m_fadeOutFrames = c.fadeOut;
        EXPECT_EQ(FlatFadeAlpha(*e, c.age), c.alpha) << c.fadeIn << " " << c.fadeOut << " age " << c.age;
    }
}

// Without drag the drop after one second is 0.5 * 9.80665 = 4.903325. Drag counts only when mass
// and drag are both set. With mass 2 and drag 0.5 the time constant T is 4, and 9.80665 * T * (1 -
// T * (1 - e^(-1 / T))) gives about 4.519.
TEST(FlatParticleMath, GravityDrop) {
    struct Case {
        int gravity;
        float mass, drag;
        float expected;
    };
    // Age 10 at 0.1 seconds a frame: one second.
    const Case cases[] = {{0, 0, 0, 0.0f},
                          {1, 0, 0, 4.903325f},
                          {1, 2, 0, 4.903325f},
                          {1, 0, 0.5f, 4.903325f},
                          {1, 2, 0.5f, 4.519027f}};
    for (const Case& c : cases) {
        Emitter e = MakeEmitter(60);
        e->m_gravity = c.gravity;
        e->m_mass = c.mass;
        e->m_drag = c.drag;
        const Vector3 g = FlatGravityDrop(*e, 10, 0.1f);
        EXPECT_NEAR(g.y, c.expected, 1e-4f) << c.mass << " " << c.drag;
        EXPECT_EQ(g.x, 0.0f);
        EXPECT_EQ(g.z, 0.0f);
    }
}

TEST(FlatParticleMath, PathDistance) {
    struct Case {
        float speed, acc, extra, exponent, k;
        int age;
        float expected;
    };
    // Speeds use seconds, so age 10 at 0.1 is 1 s: 2 * 1 + 0.5 * 1 * 1 = 2.5. The extra distance
    // uses the share of life instead, so age 5 of 10 is 0.5. An exponent of 0.5 gives the linear
    // 1.5, not 3 * 0.5^0.5, which is about 2.12. In the last case k halves both the extra distance
    // and its exponent: 1.5 * 0.5^2 = 0.375.
    const Case cases[] = {
        {2, 0, 0, 0, 1, 5, 1.0f},       // constant speed
        {2, 1, 0, 0, 1, 10, 2.5f},      // accelerating
        {2, -1, 0, 0, 1, 30, 2.0f},     // stopped at 2 s, stays
        {2, -1, 0, 0, 0.5f, 30, 1.0f},  // k scales speed and deceleration
        {0, 0, 3, 2, 1, 5, 0.75f},      // 3 * 0.5^2
        {0, 0, 3, -2, 1, 5, 2.25f},     // 3 * (1 - 0.5^2)
        {0, 0, 3, 0.5f, 1, 5, 1.5f},    // linear
        {0, 0, 3, 4, 0.5f, 5, 0.375f},  // E 1.5, p 2
    };
    for (const Case& c : cases) {
        Emitter e = MakeEmitter(10);
        e->m_initialSpeed = c.speed;
        e->m_acceleration = c.acc;
        e->m_extraDistance = c.extra;
        e->m_extraDistanceExponent = c.exponent;
        EXPECT_NEAR(FlatPathDistance(*e, c.age, c.k, 0.1f), c.expected, 1e-5f)
            << c.speed << " " << c.acc << " " << c.extra << " " << c.exponent;
    }
}

TEST(FlatParticleMath, BezierWalk) {
    // A straight curve, evenly parametrised: the point is a share of the last sample.
    const Vector3 start{0, 0, 0}, control{50, 0, 5}, end{100, 0, 10};
    // The curve is sampled at steps of 1/1024 and the last sample lies at 1023/1024, so the walk
    // ends at about 99.90 instead of 100. The argument n counts in 1024ths of that sampled length:
    // 512 gives about 49.95.
    const float last = 100.0f * 1023.0f / 1024.0f;
    struct Case {
        int n;
        float x;
    };
    for (const Case& c : {Case{0, 0.0f}, Case{512, last / 2}, Case{256, last / 4}, Case{1024, last}}) {
        const Vector3 p = GetQuadraticBezierPointAtLength(start, control, end, c.n);
        EXPECT_NEAR(p.x, c.x, 2e-3f) << c.n;
        EXPECT_NEAR(p.y, 0.0f, 1e-5f);
        EXPECT_NEAR(p.z, c.x / 10.0f, 2e-4f) << c.n;
    }
    // Above 1024: the origin.
    const Vector3 beyond = GetQuadraticBezierPointAtLength({7, 8, 9}, control, end, 1025);
    EXPECT_EQ(beyond.x, 0.0f);
    EXPECT_EQ(beyond.y, 0.0f);
    EXPECT_EQ(beyond.z, 0.0f);
    // A bend: the full length ends at the last sample, short of the target.
    const Vector3 bentEnd = GetQuadraticBezierPointAtLength({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, 1024);
    const float t = 1023.0f / 1024.0f;
    // The quadratic Bezier formula at the last sample; the start point is zero and drops out. For
    // y this is about 99.80.
    EXPECT_NEAR(bentEnd.x, 2 * t * (1 - t) * 100 + t * t * 100, 1e-3f);
    EXPECT_NEAR(bentEnd.y, t * t * 100, 1e-3f);
    EXPECT_LT(bentEnd.y, 100.0f);
    // Further along the length, further along the bend.
    const Vector3 q1 = GetQuadraticBezierPointAtLength({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, 256);
    const Vector3 q2 = GetQuadraticBezierPointAtLength({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, 512);
    EXPECT_GT(q2.x, q1.x);
    EXPECT_GT(q2.y, q1.y);
}

TEST(FlatParticleMath, ShapesAndTheirDraws) {
    struct Case {
        int shape;
        int draws;
    };
    // A shape with no offset still draws one word, and the unlisted shape 9 behaves like shape 0.
    for (const Case& c : {Case{0, 1}, Case{1, 4}, Case{2, 3}, Case{3, 2}, Case{9, 1}}) {
        for (std::uint32_t seed = 1; seed <= 50; ++seed) {
            Emitter e = MakeEmitter(10);
            e->m_shape = c.shape;
            e->m_shapeSizeA = 5.0f;
            e->m_shapeSizeB = 3.0f;
            math::CMRand rand;
            rand.SetSeed(seed);
            const Vector3 o = FlatShapeOffset(*e, rand);
            EXPECT_EQ(DrawsTaken(rand, seed), c.draws) << c.shape;
            switch (c.shape) {
                case 1:
                case 2:
                    // For shapes 1 and 2, size A is the outer radius and size B the inner one.
                    // Shape 2 stays in the plane z = 0.
                    EXPECT_GE(Length(o), 3.0f - 1e-4f);
                    EXPECT_LE(Length(o), 5.0f + 1e-4f);
                    if (c.shape == 2) {
                        EXPECT_EQ(o.z, 0.0f);
                    }
                    break;
                case 3:
                    // Here the sizes are the full width and height around the centre, so 5 and 3
                    // allow 2.5 and 1.5 to either side.
                    EXPECT_LE(std::fabs(o.x), 2.5f);
                    EXPECT_LE(std::fabs(o.y), 1.5f);
                    EXPECT_EQ(o.z, 0.0f);
                    break;
                default:
                    EXPECT_EQ(Length(o), 0.0f);
            }
        }
    }
}

TEST(FlatParticleMath, DirectionModes) {
    const Vector3 motion{0, 1, 0}, offset{3, 4, 0};
    struct Case {
        int mode;
        Vector3 expected;
    };
    // Mode 1 takes the emitter's own direction, normalised from (2, 0, 0). Mode 2 follows the
    // motion and mode 3 reverses it. Mode 5 points along the offset: (3, 4, 0) has length 5,
    // giving (0.6, 0.8, 0). Mode 7 isn't handled and gives zero.
    for (const Case& c : {Case{1, {1, 0, 0}}, Case{2, {0, 1, 0}}, Case{3, {0, -1, 0}},
                          Case{5, {0.6f, 0.8f, 0}}, Case{7, {0, 0, 0}}}) {
        Emitter e = MakeEmitter(10);
        e->m_directionMode = c.mode;
        e->m_directionX = 2.0f;
        math::CMRand rand;
        rand.SetSeed(3);
        const Vector3 d = FlatParticleDirection(*e, motion, offset, rand);
        EXPECT_NEAR(d.x, c.expected.x, 1e-6f) << c.mode;
        EXPECT_NEAR(d.y, c.expected.y, 1e-6f) << c.mode;
        EXPECT_NEAR(d.z, c.expected.z, 1e-6f) << c.mode;
        // Spread draws its angle even when it is 0; modes 5 takes none.
        EXPECT_EQ(DrawsTaken(rand, 3), c.mode == 5 ? 0 : 1) << c.mode;
    }
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        Emitter e = MakeEmitter(10);
        math::CMRand rand;
        rand.SetSeed(seed);
        // Mode 0: a random unit vector.
        EXPECT_NEAR(Length(FlatParticleDirection(*e, motion, offset, rand)), 1.0f, 1e-5f);
        // Mode 4: perpendicular to the axis, at any turn about it.
        e->m_directionMode = 4;
        // The axis is z, so a perpendicular direction has no z part.
        e->m_directionZ = 1.0f;
        const Vector3 d4 = FlatParticleDirection(*e, motion, offset, rand);
        EXPECT_NEAR(d4.z, 0.0f, 1e-5f);
        EXPECT_NEAR(Length(d4), 1.0f, 1e-5f);
    }
}

TEST(FlatParticleMath, SpreadStaysWithinHalfTheAngle) {
    const float halfCos = std::cos(15.0f * 3.14159265f / 180.0f);
    int turned = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Emitter e = MakeEmitter(10);
        e->m_directionMode = 1;
        // The direction normalises to (0, -1, 0), so -d.y is the cosine of the angle turned.
        // Staying within 15 degrees means a cosine of at least about 0.966.
        e->m_directionY = -4.0f;
        e->m_spreadAngle = 30.0f;
        math::CMRand rand;
        rand.SetSeed(seed);
        const Vector3 d = FlatParticleDirection(*e, {}, {}, rand);
        EXPECT_NEAR(Length(d), 1.0f, 1e-5f);
        EXPECT_GE(-d.y, halfCos - 1e-5f) << seed;
        if (d.y != -1.0f)
            ++turned;
    }
    // Without this, a spread that never turned anything would pass the checks above.
    EXPECT_GT(turned, 150);
    // An angle too small to hit: 1000 tries of six draws, then D stays.
    math::CMRand rand;
    rand.SetSeed(9);
    Vector3 d{0, 0, 5};
    FlatSpread(d, 1e-6f, rand);
    // The axis comes back normalised from length 5 to 1 even though no try succeeded. The draws
    // are one for the angle plus 1000 * 6 for the tries.
    EXPECT_EQ(d.z, 1.0f);
    EXPECT_EQ(DrawsTaken(rand, 9), 6001);
}

// The particles' own generator gives the library generator's words, and a
// spread drawn from it (tries read in bulk, most misses settled without
// normalising) picks the direction that trying each one in turn picks.
TEST(FlatParticleMath, ParticleGeneratorMatchesTheLibrary) {
    for (std::uint32_t seed : {0u, 1u, 11u * 60u, 2147483647u, 4294967295u}) {
        math::CMRand library;
        library.SetSeed(seed);
        CFlatParticleRandom own;
        own.SetSeed(seed);
        // Running over three blocks of words plus 7 crosses several refills, where a block-wise
        // generator would be most likely to drift.
        for (int i = 0; i < 3 * math::CMRand::kWords + 7; ++i)
            ASSERT_EQ(own.NextUInt(), library.NextUInt()) << "seed " << seed << " word " << i;
    }
    // Each try in turn: six draws, normalised, kept when within the angle.
    auto plainSpread = [](Vector3 d, float spreadAngle, math::CMRand& rand) {
        math::Vec3NormalizeInPlace(&d);
        // The limit is itself random, up to half the spread: 120 degrees with a draw of 0.5 gives
        // 30. It is drawn once, before the tries.
        const float angle = static_cast<float>(spreadAngle * static_cast<float>(rand.NextDouble()) *
                                               3.14159265358979 / 180.0 * 0.5);
        if (!(angle > 0.0f))
            return d;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            float w[3];
            for (float& part : w) {
                const double first = rand.NextDouble();
                const double second = rand.NextDouble();
                // The draws are separate statements because C++ doesn't fix which operand of a
                // subtraction is evaluated first. Each part lies between -1 and 1.
                part = static_cast<float>(first - second);
            }
            Vector3 v{w[0], w[1], w[2]};
            math::Vec3NormalizeInPlace(&v);
            if (d.x * v.x + d.y * v.y + d.z * v.z >= std::cos(angle))
                return v;
        }
        return d;
    };
    // Besides ordinary axes, this covers a zero vector and one so short that its squared length
    // falls below the normal float range.
    const Vector3 axes[] = {{1, 0, 0}, {0.3f, -1, 0.2f}, {0, 0, 0}, {1e-20f, 0, 0}};
    for (float spreadAngle : {0.5f, 7.0f, 120.0f, 200.0f, 360.0f})
        for (const Vector3& axis : axes)
            for (std::uint32_t seed = 1; seed <= 300; ++seed) {
                math::CMRand library;
                library.SetSeed(seed * 7919u);
                CFlatParticleRandom own;
                own.SetSeed(seed * 7919u);
                // Start the spread at a varying place in the block.
                for (std::uint32_t skip = 0; skip < seed % 521; ++skip) {
                    library.NextUInt();
                    own.NextUInt();
                }
                const Vector3 expected = plainSpread(axis, spreadAngle, library);
                Vector3 d = axis;
                FlatSpread(d, spreadAngle, own);
                // Compared exactly, without a tolerance: the faster path must return the very same
                // floats.
                ASSERT_EQ(d.x, expected.x) << spreadAngle << " seed " << seed;
                ASSERT_EQ(d.y, expected.y) << spreadAngle << " seed " << seed;
                ASSERT_EQ(d.z, expected.z) << spreadAngle << " seed " << seed;
                // An equal next word shows that reading in bulk consumed no more words than trying
                // one at a time.
                ASSERT_EQ(own.NextUInt(), library.NextUInt()) << spreadAngle << " seed " << seed;
            }
}

TEST(FlatParticleMath, ScaleAndRotationCurves) {
    Emitter e = MakeEmitter(10);
    // Values come in pairs of start and end. At age 5 of 10 the pairs give 2, 2 and 1, and the
    // results are 2 * 2 = 4 for x and 2 * 1 = 2 for y. The last rotation pair runs from 0 to 90
    // and stands at 45.
    e->m_scale = {1, 3, 2, 2, 1, 1};
    e->m_rotation = {0, 0, 10, 10, 0, 90};
    math::CMRand rand;
    rand.SetSeed(4);
    const FlatParticleScale s = FlatScaleAtAge(*e, 5, rand);
    EXPECT_FLOAT_EQ(s.x, 4.0f);
    EXPECT_FLOAT_EQ(s.y, 2.0f);
    const Vector3 r = FlatRotationAtAge(*e, 5, rand);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.y, 10.0f);
    EXPECT_FLOAT_EQ(r.z, 45.0f);
    // The words are drawn even though the results show no random offset.
    EXPECT_EQ(DrawsTaken(rand, 4), 12);

    // Shared random: the end takes the start's offset, so a flat curve stays flat.
    e->m_scale = {1, 1, 1, 1, 1, 1};
    e->m_scaleRandom = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (int shared : {1, 0}) {
        e->m_scaleSharedRandom = shared;
        // Equal seeds give both ages the same words, so a difference can only come from the end
        // having an offset of its own.
        math::CMRand a, b;
        a.SetSeed(11);
        b.SetSeed(11);
        const FlatParticleScale young = FlatScaleAtAge(*e, 0, a);
        const FlatParticleScale old = FlatScaleAtAge(*e, 9, b);
        if (shared) {
            EXPECT_FLOAT_EQ(young.x, old.x);
        } else {
            EXPECT_NE(young.x, old.x);
        }
    }
}

TEST(FlatParticleMath, SaturatingTruncation) {
    // NaN becomes 0 and values beyond the int range stop at its limits, where a plain cast would
    // be undefined. In range, the fraction is cut towards zero: -2.7 gives -2, not -3.
    EXPECT_EQ(FlatSaturateToInt(std::nan("")), 0);
    EXPECT_EQ(FlatSaturateToInt(1e30), INT_MAX);
    EXPECT_EQ(FlatSaturateToInt(-1e30), INT_MIN);
    EXPECT_EQ(FlatSaturateToInt(-2.7), -2);
    EXPECT_EQ(FlatSaturateToInt(HUGE_VAL), INT_MAX);
}

}  // namespace
}  // namespace partsengine
