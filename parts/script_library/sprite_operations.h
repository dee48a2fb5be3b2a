#pragma once

#include <vector>

#include "parts/script_library/operation_rows.h"

namespace partsengine {

class CCharSpriteProperty;
class CGUIComponent;
class CLLParts;

// The parts-widget sprite operations of the "PartsEngine" library: CG, loop
// CG, text, gauge, numeral and hit-area content of one state slot of a
// parts-view part. Every row makes the part's view the parts view and the
// slot a sprite of its kind, getters included; a state outside 0..3 names no
// slot and is answered like a missing part.

// Operations 262 to 302 and sub-operations 102 to 141 and 144, in number order.
const std::vector<SPartOperationRow>& GetSpriteOperations();
const std::vector<SPartSubOperationRow>& GetSpriteSubOperations();

// The slots of the part's parts view (made when the part has another view);
// null without a part or when no parts view can be made.
CLLParts* GetPartsViewSlots(CGUIComponent* part);

// The text style as the script passes it: font type, size, red, green, blue,
// bold weight, edge red, edge green, edge blue, edge width.
CCharSpriteProperty MakeTextStyle(int fontType, int size, int r, int g, int b, float bold, int edgeR,
                                  int edgeG, int edgeB, float edgeWidth);

}  // namespace partsengine
