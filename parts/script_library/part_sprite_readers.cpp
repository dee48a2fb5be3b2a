/*
 * Answers questions about what a state slot of a part currently shows, without changing the part.
 * Each reader asks SlotSprite for the slot's sprite as one particular kind and copies a value out
 * of it. A missing part, another view kind, an empty slot and a sprite of another kind all lead to
 * the same default, so callers cannot tell these cases apart.
 */
#include "parts/script_library/part_sprite_readers.h"

#include "parts/sprites/cg_detection_sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view.h"
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"

namespace partsengine {

namespace {

// The slot's sprite when the part already shows a parts view and the slot
// holds that kind; nothing is made or replaced.
template <typename T>
const T* SlotSprite(CGUIComponent* part, int state, int kind) {
    // The view kind is tested before the parts data is used. Unlike the operations that turn a
    // view into the kind they serve, a mismatch here just ends the read.
    CGUIView* view = part ? part->GetView() : nullptr;
    if (!view || view->GetViewKind() != kViewParts || !view->GetLLParts())
        return nullptr;
    const CSprite* sprite = view->GetLLParts()->GetSprite(state);
    // The cast is unchecked, so the kind constant passed in must be the one that belongs to T. The
    // kind comparison is all that guards it.
    return sprite && sprite->GetKind() == kind ? static_cast<const T*>(sprite) : nullptr;
}

}  // namespace

std::string GetPartsCGName(CGUIComponent* part, int state) {
    const CCGSprite* sprite = SlotSprite<CCGSprite>(part, state, kSpriteKindCG);
    return sprite ? sprite->GetCGName() : std::string();
}

int GetPartsCGTransformType(CGUIComponent* part, int state) {
    // A result of 0 can be the sprite's own transform or the default for no CG sprite.
    const CCGSprite* sprite = SlotSprite<CCGSprite>(part, state, kSpriteKindCG);
    return sprite ? sprite->GetTransform() : 0;
}

// Returns false and leaves style as the caller had it when the slot holds no text sprite, so a
// caller can preset a fallback.
bool GetPartsTextProperty(CGUIComponent* part, int state, CCharSpriteProperty& style) {
    const CTextSprite* sprite = SlotSprite<CTextSprite>(part, state, kSpriteKindText);
    if (!sprite)
        return false;
    style = sprite->GetCharSpriteProperty();
    return true;
}

std::string GetPartsHGaugeCGName(CGUIComponent* part, int state) {
    const CHGaugeSprite* sprite = SlotSprite<CHGaugeSprite>(part, state, kSpriteKindHGauge);
    return sprite ? sprite->GetCGName() : std::string();
}

std::string GetPartsVGaugeCGName(CGUIComponent* part, int state) {
    const CVGaugeSprite* sprite = SlotSprite<CVGaugeSprite>(part, state, kSpriteKindVGauge);
    return sprite ? sprite->GetCGName() : std::string();
}

std::string GetPartsNumeralCGName(CGUIComponent* part, int state) {
    const CNumeralSprite* sprite = SlotSprite<CNumeralSprite>(part, state, kSpriteKindNumeral);
    return sprite ? sprite->GetCGName() : std::string();
}

std::string GetPartsCGDetectionCGName(CGUIComponent* part, int state) {
    const CCGDetectionSprite* sprite = SlotSprite<CCGDetectionSprite>(part, state, kSpriteKindCGDetection);
    return sprite ? sprite->GetCGName() : std::string();
}

// On success the old contents of widths are replaced, not appended to; on false they are kept. The
// return value therefore separates a missing numeral sprite from one with an empty width list.
bool GetPartsNumeralCGWidths(CGUIComponent* part, int state, std::vector<std::int32_t>& widths) {
    const CNumeralSprite* sprite = SlotSprite<CNumeralSprite>(part, state, kSpriteKindNumeral);
    if (!sprite)
        return false;
    // Both iterators must come from one container, which relies on GetCellWidths returning a
    // reference and not a fresh copy at each call.
    widths.assign(sprite->GetCellWidths().begin(), sprite->GetCellWidths().end());
    return true;
}

// Gives 0 for a slot without a construction sprite, the same answer as for one with no steps.
int GetPartsConstructionStepCount(CGUIComponent* part, int state) {
    const CConstructionSprite* sprite = SlotSprite<CConstructionSprite>(part, state, kSpriteKindConstruction);
    return sprite ? sprite->GetStepCount() : 0;
}

}  // namespace partsengine
