#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

class CGUIComponent;
class CLLParts;

// The parts-widget sprite operations of the "PartsEngine" library: CG, loop
// CG, text, gauge, numeral and hit-area content of one state slot of a
// parts-view part. Every row makes the part's view the parts view and the
// slot a sprite of its kind, getters included; a state outside 0..3 names no
// slot and is answered like a missing part.

// Operations 262 to 302 and sub-operations 102 to 141 and 144, in number order.
std::span<const kolm3vm::SLibraryFunction> SpriteOperations();
std::span<const SSubOperation> SpriteSubOperations();

// The slots of the part's parts view (made when the part has another view);
// null without a part or when no parts view can be made.
CLLParts* GetPartsViewSlots(CGUIComponent* part);

}  // namespace partsengine
