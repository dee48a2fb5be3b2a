/*
 * Computes the emission schedule of an emitter and, from a particle's age, its fade, fall,
 * distance, scale and rotation, along with random start offsets and directions. The random
 * functions are templates over two generators: math::CMRand, drawn word by word, and
 * CFlatParticleRandom, which makes words in blocks that FlatSpread can read in place. Results
 * depend on the number and order of words taken, so a draw added, dropped or moved changes
 * everything drawn after it. A count of the words drawn is kept per thread.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "foundation/maths/m_rand.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_particle_math.h"

namespace partsengine {

namespace {

constexpr double kGravity = 9.80665;
constexpr int kBezierSamples = 1024;

float Lerp(float p, float q, float t) {
    return (q - p) * t + p;
}

template <typename Rand>
float Centred(Rand& rand) {
    // Moves a draw from the closed range 0 to 1 to the range -0.5 to 0.5, so a random range is the
    // full width of the variation, half on either side.
    return static_cast<float>(FlatDrawUnit(rand) - 0.5);
}

float Dot(const math::Vector3& a, const math::Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

math::Vector3 Normalized(math::Vector3 v) {
    math::Vec3NormalizeInPlace(&v);
    return v;
}

// Six centred draws in order applied to three (start, end) pairs of a curve.
template <typename Rand>
void CurvePairs(const std::array<float, 6>& values, const std::array<float, 6>& ranges, bool shared, float t,
                Rand& rand, float out[3]) {
    // All six draws are made up front, even when shared offsets leave three of them unused, so the
    // generator ends in the same place either way.
    float r[6];
    for (float& value : r)
        value = Centred(rand);
    for (int i = 0; i < 3; ++i) {
        const float startOffset = r[2 * i] * ranges[2 * i];
        // Sharing moves both ends of the curve by the same amount and keeps its slope. With values
        // 1 and 2, a start range of 0.4 and a draw of 0.25, the offset is 0.1 and the curve runs
        // from 1.1 to 2.1, giving 1.6 at t = 0.5.
        const float endOffset = shared ? startOffset : r[2 * i + 1] * ranges[2 * i + 1];
        out[i] = Lerp(values[2 * i] + startOffset, values[2 * i + 1] + endOffset, t);
    }
}

float AgeFraction(const CFlatEmitterData& emitter, int age) {
    return static_cast<float>(age) * emitter.m_lifeReciprocal;
}

}  // namespace

int FlatSaturateToInt(double value) {
    // NaN has to be caught first: both comparisons below are false for it, and converting NaN or
    // an out-of-range value to int is undefined. Values in range are cut towards zero, so 2.9
    // gives 2 and -2.9 gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

namespace {

// Counted per thread, so no locking is needed and FlatGeneratorDraws reports only the calling
// thread's draws.
thread_local std::uint64_t g_generatorDraws = 0;

}  // namespace

std::uint32_t FlatDrawWord(math::CMRand& rand) {
    ++g_generatorDraws;
    return rand.NextUInt();
}

std::uint64_t FlatGeneratorDraws() {
    return g_generatorDraws;
}

CFlatParticleRandom::~CFlatParticleRandom() {
    CountDraws();
}

void CFlatParticleRandom::CountDraws() {
    // Words made less words still unread are the words really drawn: 1000 made with 400 ahead adds
    // 600. This runs only on reseeding and destruction, so the draws of a live CFlatParticleRandom
    // are not yet in the total. After m_made is zeroed the unread words must be dropped as well,
    // as SetSeed does, or the next count would subtract them again.
    g_generatorDraws += m_made - static_cast<std::uint64_t>(AheadCount());
    m_made = 0;
}

// The seeding and the block step of math::CMRand, word for word.
void CFlatParticleRandom::SetSeed(std::uint32_t seed) {
    // The draws of the old sequence are booked before its position is overwritten below.
    CountDraws();
    std::uint32_t s = seed;
    std::uint32_t bits = 0;  // carried over from word to word
    for (int i = 0; i < 17; ++i) {
        // Each word collects the top bit of 32 successive steps, the first ending up lowest. The
        // 32 shifts push out everything carried over from the word before.
        for (int j = 0; j < 32; ++j) {
            s = s * 1566083941u + 1u;
            bits = (bits >> 1) | (s & 0x80000000u);
        }
        m_words[i] = bits;
    }
    // Word 16 is recomputed from itself, word 0 and word 15 before the loop below extends the
    // sequence from the first 17 words.
    m_words[16] = (m_words[16] << 23) ^ (m_words[0] >> 9) ^ m_words[15];
    for (int i = 17; i < kWords; ++i)
        m_words[i] = (m_words[i - 17] << 23) ^ (m_words[i - 16] >> 9) ^ m_words[i - 1];
    // These warm-up rounds call Regenerate directly instead of Refill, so their words are never
    // handed out or counted as made.
    Regenerate();
    Regenerate();
    Regenerate();
    // Marks the block as used up, so the seeded state itself is not read as output.
    m_next = kWords;
    m_made = 0;
}

void CFlatParticleRandom::Regenerate() {
    // The order of the loops matters: the first 32 words combine with words 489 to 520 while those
    // are still old, and the second loop then reads words already renewed 32 places back.
    for (int i = 0; i < 32; ++i)
        m_words[i] ^= m_words[i + 489];
    for (int i = 32; i < kWords; ++i)
        m_words[i] ^= m_words[i - 32];
}

void CFlatParticleRandom::Refill() {
    Regenerate();
    // The whole block counts as made at once, so a refill must come only when the old block is
    // used up; words left unread would be counted as drawn.
    m_made += kWords;
    m_next = 0;
}

double FlatDrawUnit(math::CMRand& rand) {
    return math::WordToClosedUnit(FlatDrawWord(rand));
}

std::vector<int> FlatEmissionSchedule(int count, int frames) {
    // Each entry is the number of particles for one frame. No frames give an empty schedule, and a
    // single frame takes the whole count.
    if (frames < 1)
        return {};
    if (frames == 1)
        return {count};
    std::vector<int> schedule;
    if (count == 1) {
        // One entry short of the span, as files were made against.
        schedule.assign(static_cast<std::size_t>(frames - 1), 0);
        schedule[0] = 1;
        return schedule;
    }
    schedule.reserve(static_cast<std::size_t>(frames));
    if (count < frames) {
        // The first particle goes into the first frame and the rest are spread by differences of
        // truncated running totals, so the fractions are not lost. For 3 particles in 5 frames x
        // is 0.5 and the entries are 1, 0, 1, 0, 1.
        const float x = static_cast<float>(count - 1) / static_cast<float>(frames - 1);
        schedule.push_back(1);
        for (int i = 1; i < frames; ++i)
            schedule.push_back(FlatSaturateToInt(static_cast<float>(i) * x) -
                               FlatSaturateToInt(static_cast<float>(i - 1) * x));
    } else if (count == frames) {
        schedule.assign(static_cast<std::size_t>(frames), 1);
    } else {
        // The same running totals with at least one particle per frame on average: 5 particles in
        // 2 frames give x = 2.5 and the entries 2 and 3.
        const float x = static_cast<float>(count) / static_cast<float>(frames);
        for (int i = 1; i <= frames; ++i) {
            // Saturated terms of huge counts stay within int when subtracted.
            const long long entry = static_cast<long long>(FlatSaturateToInt(static_cast<float>(i) * x)) -
                                    FlatSaturateToInt(static_cast<float>(i - 1) * x);
            schedule.push_back(static_cast<int>(entry));
        }
    }
    return schedule;
}

int FlatFadeAlpha(const CFlatEmitterData& emitter, int age) {
    const int life = emitter.m_life;
    // Fade-in wins where the two fades overlap. For ages from 0 to life neither divisor can be
    // zero, since a branch is entered only when its frame count is above zero. With 10 fade-in
    // frames, age 5 gives 127.5, cut to 127.
    if (age < emitter.m_fadeInFrames)
        return FlatSaturateToInt(static_cast<double>(age) * 255.0 / emitter.m_fadeInFrames);
    // Widened so that the subtraction cannot overflow. With life 30 and 10 fade-out frames, age 25
    // leaves 5 frames and gives 127.
    if (static_cast<long long>(age) > static_cast<long long>(life) - emitter.m_fadeOutFrames)
        return FlatSaturateToInt((static_cast<double>(life) - age) * 255.0 / emitter.m_fadeOutFrames);
    return 255;
}

math::Vector3 FlatGravityDrop(const CFlatEmitterData& emitter, int age, float secondsPerFrame) {
    if (emitter.m_gravity == 0)
        return {0.0f, 0.0f, 0.0f};
    const double t = static_cast<double>(age) * secondsPerFrame;
    const double m = emitter.m_mass, c = emitter.m_drag;
    double y;
    // With mass and drag this is the fall under drag proportional to speed, which nears the steady
    // speed m * g / c. If either is zero the formula would divide by zero, so plain free fall is
    // used: 2 seconds give 19.6133. The drop is positive along y.
    if (m != 0.0 && c != 0.0)
        y = (t - (1.0 - std::exp(-(c / m) * t)) * (m / c)) * (m * kGravity / c);
    else
        y = t * t * kGravity * 0.5;
    return {0.0f, static_cast<float>(y), 0.0f};
}

float FlatPathDistance(const CFlatEmitterData& emitter, int age, float k, float secondsPerFrame) {
    float t = static_cast<float>(age) * secondsPerFrame;
    const float s0 = emitter.m_initialSpeed * k;
    const float acc = emitter.m_acceleration * k;
    // Past this time the deceleration would carry the particle backwards. With speed 10 and
    // acceleration -5 it stops at t = 2 and stays at distance 10.
    if (acc < 0.0f && t > -s0 / acc)
        t = -s0 / acc;  // the particle has stopped
    float dist = acc * t * t * 0.5f + s0 * t;
    const float extra = emitter.m_extraDistance * k;
    if (extra == 0.0f)
        return dist;
    const float p = emitter.m_extraDistanceExponent * k;
    const float c = AgeFraction(emitter, age);
    // The exponent shapes how the extra distance builds up, and at c = 1 each form has added it in
    // full. At c = 0.5 an exponent of 2 has added a quarter (slow start), -2 three quarters (fast
    // start), and anything from -1 to 1 exactly half.
    if (p > 1.0f)
        dist += extra * std::pow(c, p);
    else if (p < -1.0f)
        dist += extra * (1.0f - std::pow(1.0f - c, -p));
    else
        dist += extra * c;
    return dist;
}

math::Vector3 GetQuadraticBezierPointAtLength(const math::Vector3& start, const math::Vector3& control,
                                              const math::Vector3& end, int n) {
    // n is a position in 1024ths of the curve's length, so 512 is halfway along; anything beyond
    // the full length gives the zero vector.
    if (n > kBezierSamples)
        return {0.0f, 0.0f, 0.0f};
    math::Vector3 points[kBezierSamples];
    for (int i = 0; i < kBezierSamples; ++i) {
        // The parameter stops at 1023/1024, so the last sample lies just before the end point.
        const float t = static_cast<float>(i) / kBezierSamples;
        const float a = (1.0f - t) * (1.0f - t), b = 2.0f * t * (1.0f - t), c = t * t;
        points[i] = {a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y,
                     a * start.z + b * control.z + c * end.z};
    }
    float lengths[kBezierSamples - 1];
    float total = 0.0f;
    for (int i = 0; i + 1 < kBezierSamples; ++i) {
        // Length is measured in x and y only; z is interpolated along but does not affect the
        // spacing.
        lengths[i] = std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
        total += lengths[i];
    }
    const float target = total * static_cast<float>(n) / kBezierSamples;
    float walked = 0.0f;
    for (int i = 0; i + 1 < kBezierSamples; ++i) {
        const float next = walked + lengths[i];
        if (next >= target) {
            if (next == target)
                return points[i + 1];
            // The target falls inside this segment, so the point is interpolated by the share of
            // the segment still to be walked.
            const float f = lengths[i] > 0.0f ? (target - walked) / lengths[i] : 0.0f;
            const math::Vector3& p = points[i];
            const math::Vector3& q = points[i + 1];
            return {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f};
        }
        walked = next;
    }
    return {0.0f, 0.0f, 0.0f};
}

template <typename Rand>
math::Vector3 FlatShapeOffset(const CFlatEmitterData& emitter, Rand& rand) {
    const float a = emitter.m_shapeSizeA, b = emitter.m_shapeSizeB;
    // Shape 3 is a rectangle of sides a and b centred on the origin, and it returns without the
    // radius draw made for the other shapes.
    if (emitter.m_shape == 3) {
        const float x = Centred(rand) * a;
        const float y = Centred(rand) * b;
        return {x, y, 0.0f};
    }
    math::Vector3 v{0.0f, 0.0f, 0.0f};
    if (emitter.m_shape == 1 || emitter.m_shape == 2) {
        v.x = Centred(rand);
        v.y = Centred(rand);
        if (emitter.m_shape == 1)
            v.z = Centred(rand);
        math::Vec3NormalizeInPlace(&v);
    }
    // The radius lies between b and a: with a = 10, b = 4 and a draw of 0.5 it is 7. Shape 1 has a
    // direction in space and shape 2 one in the plane; for other values v is zero and so is the
    // result, yet this draw is still taken.
    const float radius = b + static_cast<float>(FlatDrawUnit(rand)) * (a - b);
    return {v.x * radius, v.y * radius, v.z * radius};
}

namespace {

// One try of the spread from six words: (u - u, u - u, u - u), not yet normalised.
math::Vector3 SpreadTry(const std::uint32_t* words) {
    math::Vector3 w;
    float* parts[3] = {&w.x, &w.y, &w.z};
    for (float* part : parts) {
        const double first = math::WordToClosedUnit(*words++);
        const double second = math::WordToClosedUnit(*words++);
        *part = static_cast<float>(first - second);
    }
    return w;
}

// The spread's cone in double: its axis d and the limit less the margin.
struct SpreadCone {
    double x, y, z;
    double below;
};

// Whether the try of the six words surely misses the cone: the dot of d
// and the try's direction against the limit times its length, in double,
// falls short by a margin far wider than every rounding in between. The
// direction is taken from the words' differences (each u - u is the
// difference over 4294967295, give or take the rounding of u and the float),
// so the test needs no conversion to [0, 1] and no normalising; the float
// rounding of the deciding test is a few 1e-7 (d being of length 1 or less).
// Only the tries this lets through are decided in float, so every hit, and
// every near miss, is decided as before.
bool SurelyMisses(const SpreadCone& cone, const std::uint32_t* words) {
    // Widened to 64 bits before subtracting, as unsigned 32-bit words would wrap when the second
    // is larger.
    const double x = static_cast<double>(std::int64_t{words[0]} - words[1]);
    const double y = static_cast<double>(std::int64_t{words[2]} - words[3]);
    const double z = static_cast<double>(std::int64_t{words[4]} - words[5]);
    const double dot = cone.x * x + cone.y * y + cone.z * z;
    // Both sides carry the same word scale, so it needs no dividing out. The strict comparison
    // lets a zero vector through to the deciding test.
    return dot < cone.below * std::sqrt(x * x + y * y + z * z);
}

// The deciding test: w normalised, its dot with d at least the limit.
bool Hits(math::Vector3& d, math::Vector3 w, float limit) {
    math::Vec3NormalizeInPlace(&w);
    // The dot product is the cosine of the angle between the two, so at least the limit means
    // within the cone. d is replaced only on a hit and remains the axis through failed tries.
    if (Dot(d, w) >= limit) {
        d = w;
        return true;
    }
    return false;
}

// Bounds the search, as a narrow cone rejects nearly every try; when all fail, d keeps the
// normalised axis.
constexpr int kSpreadTries = 1000;
constexpr double kSpreadMargin = 1e-4;

}  // namespace

template <typename Rand>
void FlatSpread(math::Vector3& d, float spreadAngle, Rand& rand) {
    math::Vec3NormalizeInPlace(&d);
    // The spread is the full opening in degrees, scaled by a draw and halved: 90 with a draw of
    // 0.5 gives 22.5 degrees from the axis. The draw is taken even for a spread of zero.
    const float angle = static_cast<float>(spreadAngle * static_cast<float>(FlatDrawUnit(rand)) *
                                           3.14159265358979 / 180.0 * 0.5);
    // Written as a negation so that a NaN angle also returns here.
    if (!(angle > 0.0f))
        return;
    const float limit = std::cos(angle);
    const SpreadCone cone{d.x, d.y, d.z, static_cast<double>(limit) - kSpreadMargin};
    int attempt = 0;
    while (attempt < kSpreadTries) {
        if constexpr (std::is_same_v<Rand, CFlatParticleRandom>) {
            // The whole tries left in the generator's block, read in place.
            const int tries = std::min(rand.AheadCount() / 6, kSpreadTries - attempt);
            const std::uint32_t* words = rand.Ahead();
            for (int i = 0; i < tries; ++i, words += 6) {
                if (!SurelyMisses(cone, words) && Hits(d, SpreadTry(words), limit)) {
                    // Only the words up to and including the hit are consumed, 18 for a hit on the
                    // third try, so later draws continue exactly where word-by-word drawing would.
                    rand.Skip(6 * (i + 1));
                    return;
                }
            }
            rand.Skip(6 * tries);
            attempt += tries;
            if (attempt >= kSpreadTries)
                return;
        }
        // A try drawn word by word (one across a block's end).
        std::uint32_t words[6];
        for (std::uint32_t& word : words)
            word = FlatDrawWord(rand);
        ++attempt;
        if (!SurelyMisses(cone, words) && Hits(d, SpreadTry(words), limit))
            return;
    }
}

template <typename Rand>
math::Vector3 FlatParticleDirection(const CFlatEmitterData& emitter, const math::Vector3& motion,
                                    const math::Vector3& offset, Rand& rand) {
    const math::Vector3 axis{emitter.m_directionX, emitter.m_directionY, emitter.m_directionZ};
    math::Vector3 d{0.0f, 0.0f, 0.0f};
    // Modes 0 and 5 switch the spread off and so skip its draws as well.
    bool spread = true;
    switch (emitter.m_directionMode) {
        case 0:
            d.x = Centred(rand);
            d.y = Centred(rand);
            d.z = Centred(rand);
            spread = false;
            break;
        case 1:
            d = axis;
            break;
        case 2:
            d = motion;
            break;
        case 3:
            d = {-motion.x, -motion.y, -motion.z};
            break;
        case 4: {
            // The cross product is perpendicular to the axis, since adding 10 to each component
            // amounts to crossing with (10, 10, 10). Turning it about the axis by 0 to 359 whole
            // degrees picks a direction around the axis.
            const math::Vector3 w = math::Vec3Cross(axis, {axis.x + 10.0f, axis.y + 10.0f, axis.z + 10.0f});
            const float degrees = static_cast<float>(FlatDrawWord(rand) % 360u);
            d = math::Vec3RotateAxis(w, axis, degrees * 3.14159265f / 180.0f);
            break;
        }
        case 5:
            d = offset;
            spread = false;
            break;
        default:
            break;
    }
    if (spread)
        FlatSpread(d, emitter.m_spreadAngle, rand);
    // Needed for the modes without spread, whose vectors have not been normalised yet.
    return Normalized(d);
}

template <typename Rand>
FlatParticleScale FlatScaleAtAge(const CFlatEmitterData& emitter, int age, Rand& rand) {
    float curves[3];
    CurvePairs(emitter.m_scale, emitter.m_scaleRandom, emitter.m_scaleSharedRandom != 0,
               AgeFraction(emitter, age), rand, curves);
    // The first curve is a common factor on the other two: values of 2, 1.5 and 0.5 give 3 and 1.
    return {curves[1] * curves[0], curves[2] * curves[0]};
}

template <typename Rand>
math::Vector3 FlatRotationAtAge(const CFlatEmitterData& emitter, int age, Rand& rand) {
    float curves[3];
    CurvePairs(emitter.m_rotation, emitter.m_rotationRandom, emitter.m_rotationSharedRandom != 0,
               AgeFraction(emitter, age), rand, curves);
    return {curves[0], curves[1], curves[2]};
}

// Both generators.
#define VELTORUN_FLAT_PARTICLE_DRAWS(Rand)                                                                   \
    template math::Vector3 FlatShapeOffset(const CFlatEmitterData&, Rand&);                                  \
    template void FlatSpread(math::Vector3&, float, Rand&);                                                  \
    template math::Vector3 FlatParticleDirection(const CFlatEmitterData&, const math::Vector3&,               \
                                                 const math::Vector3&, Rand&);                               \
    template FlatParticleScale FlatScaleAtAge(const CFlatEmitterData&, int, Rand&);                          \
    template math::Vector3 FlatRotationAtAge(const CFlatEmitterData&, int, Rand&);
// The template bodies exist only in this source, so each generator type used elsewhere needs its
// instantiation here or the program will not link.
VELTORUN_FLAT_PARTICLE_DRAWS(math::CMRand)
VELTORUN_FLAT_PARTICLE_DRAWS(CFlatParticleRandom)
#undef VELTORUN_FLAT_PARTICLE_DRAWS

}  // namespace partsengine
