#pragma once

#include <span>

#include "script_vm/library_table.h"

namespace partsengine {

// The "PartsEngine" operations that keep the engine's state, or one part's,
// in a script int array: 360 and 361 save the whole engine (the second
// without hidden parts), 362 restores it, 363 and 364 save and restore one
// part. Without an engine each answers false.
std::span<const kolm3vm::SLibraryFunction> WholeStateOperations();

}  // namespace partsengine
