/*
 * Declares the gauge that grows rightwards; it supplies just the kind number and the two
 * rectangles the base class asks for, while state, drawing and saving stay in the base.
 */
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
    CPixelRect GetFilledRect(const CPixelRect& visible, float filled, float denominator, int* filledWidth,
                        int* filledHeight) const override;
    CPixelRect GetEmptyRect(const CPixelRect& visible) const override;
};

}  // namespace partsengine
