#pragma once

#include <span>
#include <string>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

class CGUIComponent;

// The parts-widget Flat operations of the "PartsEngine" library: load,
// stop, resume, seek and restart the Flat animation of one state slot of a
// parts-view part, read its frames and resource names, and substitute its
// images and sounds. Rows are shaped like the sprite operations': the part's
// view becomes the parts view and the slot a Flat sprite, getters included;
// a state outside 0..3 is answered like a missing part.

// Operations 303 to 317 (314, the file test, names no part) and
// sub-operations 142, 143, 145 to 157, in number order.
std::span<const kolm3vm::SLibraryFunction> FlatOperations();
std::span<const SSubOperation> FlatSubOperations();

// The bodies other readers share (null part: the defaults).
std::string GetPartsFlatName(CGUIComponent* part, int state);
bool IsPartsFlatStopped(CGUIComponent* part, int state);
// The root layer view's frame plus the frames a seek still has to play.
int GetPartsFlatCurrentFrame(CGUIComponent* part, int state);
// -1 without an animation or timeline; 0 without a part.
int GetPartsFlatEndFrame(CGUIComponent* part, int state);

}  // namespace partsengine
