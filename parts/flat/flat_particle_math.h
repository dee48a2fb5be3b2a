#pragma once

#include <cstdint>
#include <vector>

#include "foundation/vector_math.h"

namespace math {
class CMRand;
}

namespace partsengine {

class CFlatEmitterData;

// The pieces of a particle's state at an age, each a pure function of the
// emitter record, the age and the draws of the emission frame's generator,
// so every drawn frame recomputes the same particles.

// Float to int by truncation, saturated at the int range; NaN gives 0
// (file-driven values may be anything).
int FlatSaturateToInt(double value);
// The next generator word, counted.
std::uint32_t FlatDrawWord(math::CMRand& rand);
// The next generator word in [0, 1], both ends included.
double FlatDrawUnit(math::CMRand& rand);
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
// Two draws for the rectangle, three or four for the other shapes.
math::Vector3 FlatShapeOffset(const CFlatEmitterData& emitter, math::CMRand& rand);
// Turns the unit vector d towards a random direction within half the spread
// angle; after 1000 misses d stays.
void FlatSpread(math::Vector3& d, float spreadAngle, math::CMRand& rand);
// The unit direction of a particle from the source motion and its offset.
math::Vector3 FlatParticleDirection(const CFlatEmitterData& emitter, const math::Vector3& motion,
                                    const math::Vector3& offset, math::CMRand& rand);
struct FlatParticleScale {
    float x, y;
};
FlatParticleScale FlatScaleAtAge(const CFlatEmitterData& emitter, int age, math::CMRand& rand);
// Degrees about x, y and z.
math::Vector3 FlatRotationAtAge(const CFlatEmitterData& emitter, int age, math::CMRand& rand);

}  // namespace partsengine
