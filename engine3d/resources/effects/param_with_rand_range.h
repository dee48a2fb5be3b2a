#pragma once

#include "foundation/maths/m_rand.h"

namespace sealengine {

// A value drawn anew for each particle: range is the full width of an
// interval centred on value.
class CParamWithRandRange {
public:
    CParamWithRandRange() = default;
    CParamWithRandRange(float v, float r) : value(v), range(r) {}
    virtual ~CParamWithRandRange() = default;
    CParamWithRandRange(const CParamWithRandRange&) = default;
    CParamWithRandRange& operator=(const CParamWithRandRange&) = default;

    // Exactly value with range 0 (no draw is taken), else value + range * (u - 0.5).
    float Draw(math::CMRand& rand) const {
        if (range == 0.0f)
            return value;
        return value + range * (static_cast<float>(rand.NextDouble()) - 0.5f);
    }

    float value = 0.0f;
    float range = 0.0f;
};

}  // namespace sealengine
