#pragma once

#include <vector>

#include "parts/script_library/operation_rows.h"

namespace partsengine {

class CGUIComponent;
class CGUIPartsView;

// The parts-view settings of the "PartsEngine" library (input flags,
// per-state sounds and restart flags) and the part-record operations of the
// same number range (parent, view state, hover-fade link, hit test).

// Operations 341 to 359, in number order.
const std::vector<SPartOperationRow>& GetConstructionOperations();

// The part's view made the parts view; null without a part or view.
CGUIPartsView* GetPartsViewOf(CGUIComponent* part);

}  // namespace partsengine
