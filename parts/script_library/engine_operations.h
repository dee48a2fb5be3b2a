#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

// The "PartsEngine" operations on the engine as a whole: deleting parts, the
// controller stack, the per-frame update, the input latch, engine motion
// (screen shake and sound cues), thumbnail settings and the screen
// thumbnail. None of them looks a part up except sub-operations 4 and 5.
// The stack they work on is the library's (GetLibraryStack); without one
// they do nothing and give 0 or false.

// Operations 1 to 23 and sub-operations 0 to 6, in number order.
std::span<const kolm3vm::SLibraryFunction> EngineOperations();
std::span<const SSubOperation> EngineSubOperations();

}  // namespace partsengine
