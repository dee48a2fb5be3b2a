#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

class CCharSpriteProperty;
class CGUIComponent;

// Read-only getters of the sprite in one state slot of a parts-view part,
// for readers that must not change the game (the parts inspector). Unlike
// the script's rows they never make a parts view and never turn a slot into
// another kind: a null part, another view, a state outside 0..3 or a slot of
// another kind answers the default (empty name, 0, false).

std::string GetPartsCGName(CGUIComponent* part, int state);
// 0 normal, 1 mirrored left-right, 2 flipped up-down, 3 stretch, 4 stretch
// bilinear, 5 stretch bicubic.
int GetPartsCGTransformType(CGUIComponent* part, int state);
// The text sprite's current style: the one the next added text gets.
bool GetPartsTextProperty(CGUIComponent* part, int state, CCharSpriteProperty& style);
std::string GetPartsHGaugeCGName(CGUIComponent* part, int state);
std::string GetPartsVGaugeCGName(CGUIComponent* part, int state);
// The numeral's base CG name.
std::string GetPartsNumeralCGName(CGUIComponent* part, int state);
std::string GetPartsCGDetectionCGName(CGUIComponent* part, int state);
// The width of each cell of the numeral's cut CG (digits 0-9, minus, comma).
bool GetPartsNumeralCGWidths(CGUIComponent* part, int state, std::vector<std::int32_t>& widths);
int GetPartsConstructionStepCount(CGUIComponent* part, int state);

}  // namespace partsengine
