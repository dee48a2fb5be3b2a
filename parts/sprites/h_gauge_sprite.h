#pragma once

#include "parts/sprites/gauge_sprite.h"

namespace partsengine {

// Kind 14: a CG filled from the left.
class CHGaugeSprite : public CGaugeSprite {
public:
    explicit CHGaugeSprite(CSpriteEngineWrapper* engine) : CGaugeSprite(engine) {}
    ~CHGaugeSprite() override = default;

    int GetKind() const override { return kSpriteKindHGauge; }

protected:
    CRect GetFilledRect(const CRect& visible, float filled, float denominator, int* filledWidth,
                        int* filledHeight) const override;
    CRect GetEmptyRect(const CRect& visible) const override;
};

}  // namespace partsengine
