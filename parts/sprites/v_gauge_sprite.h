/*
 * Gives CGaugeSprite a vertical form by overriding its two rectangle hooks: the value changes just
 * the height, and the width stays whole.
 */
#pragma once

#include "parts/sprites/gauge_sprite.h"

namespace partsengine {

// Kind 15: a CG filled from the bottom.
class CVGaugeSprite : public CGaugeSprite {
public:
    explicit CVGaugeSprite(CSpriteEngineWrapper* engine) : CGaugeSprite(engine) {}
    ~CVGaugeSprite() override = default;

    int GetKind() const override { return kSpriteKindVGauge; }

protected:
    CPixelRect GetFilledRect(const CPixelRect& visible, float filled, float denominator, int* filledWidth,
                        int* filledHeight) const override;
    // Has zero height but keeps the full width.
    CPixelRect GetEmptyRect(const CPixelRect& visible) const override;
};

}  // namespace partsengine
