#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

class CGUIComponent;
class CGUIPartsView;

// The construction steps of a state slot, its 3D layer and movie surface,
// the parts-view settings of the "PartsEngine" library (input flags,
// per-state sounds and restart flags) and the part-record operations of the
// same number range (parent, view state, hover-fade link, hit test).

// Operations 318 to 359 and sub-operations 158 to 164 (step count, whole
// step records, clip rectangle, movie surface), in number order.
std::span<const kolm3vm::SLibraryFunction> ConstructionOperations();
std::span<const SSubOperation> ConstructionSubOperations();

// The part's view made the parts view; null without a part or view.
CGUIPartsView* GetPartsViewOf(CGUIComponent* part);

}  // namespace partsengine
