#pragma once

#include <vector>

#include "parts/script_library/operation_rows.h"

namespace partsengine {

class CGUIComponent;
class CGUIPartsView;

// The construction steps of a state slot, its 3D layer and movie surface,
// the parts-view settings of the "PartsEngine" library (input flags,
// per-state sounds and restart flags) and the part-record operations of the
// same number range (parent, view state, hover-fade link, hit test).

// Operations 318 to 359 and sub-operations 158 to 164 (step count, whole
// step records, clip rectangle, movie surface), in number order.
const std::vector<SPartOperationRow>& GetConstructionOperations();
const std::vector<SPartSubOperationRow>& GetConstructionSubOperations();

// The part's view made the parts view; null without a part or view.
CGUIPartsView* GetPartsViewOf(CGUIComponent* part);

}  // namespace partsengine
