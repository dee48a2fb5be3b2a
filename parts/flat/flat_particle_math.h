#pragma once

#include <cstdint>
#include <vector>

#include "foundation/maths/m_rand.h"
#include "foundation/maths/vector_math.h"

namespace partsengine {

class CFlatEmitterData;

// The pieces of a particle's state at an age, each a pure function of the
// emitter record, the age and the draws of the emission frame's generator,
// so every drawn frame recomputes the same particles.

// Float to int by truncation, saturated at the int range; NaN gives 0
// (file-driven values may be anything).
int FlatSaturateToInt(double value);

// The particles' generator: the words of math::CMRand for the same seed
// (the same 521-word sequence), with the draw inlined and the current block
// readable in bulk, since a spread may take thousands of words a particle.
class CFlatParticleRandom {
public:
    static constexpr int kWords = 521;

    CFlatParticleRandom() { SetSeed(0); }
    // Adds its draws to FlatGeneratorDraws.
    ~CFlatParticleRandom();
    CFlatParticleRandom(const CFlatParticleRandom&) = delete;
    CFlatParticleRandom& operator=(const CFlatParticleRandom&) = delete;

    void SetSeed(std::uint32_t seed);
    std::uint32_t NextUInt() {
        if (m_next == kWords)
            Refill();
        return m_words[m_next++];
    }
    // The words not yet drawn of the current block (none right after a
    // seed or at a block's end: the next draw makes a block).
    const std::uint32_t* Ahead() const { return m_words + m_next; }
    int AheadCount() const { return kWords - m_next; }
    // Takes n of the words ahead as drawn (n <= AheadCount()).
    void Skip(int n) { m_next += n; }

private:
    void Refill();
    void Regenerate();
    void CountDraws();

    int m_next = kWords;
    // Words of the blocks made since the seed, so draws = made - ahead.
    std::uint64_t m_made = 0;
    std::uint32_t m_words[kWords] = {};
};

// The next generator word, counted.
std::uint32_t FlatDrawWord(math::CMRand& rand);
inline std::uint32_t FlatDrawWord(CFlatParticleRandom& rand) {
    return rand.NextUInt();
}
// The next generator word in [0, 1], both ends included.
double FlatDrawUnit(math::CMRand& rand);
inline double FlatDrawUnit(CFlatParticleRandom& rand) {
    return math::WordToClosedUnit(rand.NextUInt());
}
// Words the particles drew on this thread so far (the benchmarks report
// the draws of a frame).
std::uint64_t FlatGeneratorDraws();
// Particles emitted on each of the frames of an emission span (frames >= 1).
std::vector<int> FlatEmissionSchedule(int count, int frames);
int FlatFadeAlpha(const CFlatEmitterData& emitter, int age);
// The fall in metres after age frames; y only.
math::Vector3 FlatGravityDrop(const CFlatEmitterData& emitter, int age, float secondsPerFrame);
// Metres travelled along the path at age, with the speed factor k.
float FlatPathDistance(const CFlatEmitterData& emitter, int age, float k, float secondsPerFrame);
// The point at n 1024ths of the x-y length of the quadratic curve, walked
// over 1024 samples (the end itself is not sampled); the origin when n is
// above 1024 or the walk ends short.
math::Vector3 GetQuadraticBezierPointAtLength(const math::Vector3& start, const math::Vector3& control,
                                              const math::Vector3& end, int n);

// The functions below draw from either generator (Rand is math::CMRand or
// CFlatParticleRandom); equal seeds give equal results.

// Two draws for the rectangle, three or four for the other shapes.
template <typename Rand>
math::Vector3 FlatShapeOffset(const CFlatEmitterData& emitter, Rand& rand);
// Turns the unit vector d towards a random direction within half the spread
// angle; after 1000 misses d stays.
template <typename Rand>
void FlatSpread(math::Vector3& d, float spreadAngle, Rand& rand);
// The unit direction of a particle from the source motion and its offset.
template <typename Rand>
math::Vector3 FlatParticleDirection(const CFlatEmitterData& emitter, const math::Vector3& motion,
                                    const math::Vector3& offset, Rand& rand);
struct FlatParticleScale {
    float x, y;
};
template <typename Rand>
FlatParticleScale FlatScaleAtAge(const CFlatEmitterData& emitter, int age, Rand& rand);
// Degrees about x, y and z.
template <typename Rand>
math::Vector3 FlatRotationAtAge(const CFlatEmitterData& emitter, int age, Rand& rand);

}  // namespace partsengine
