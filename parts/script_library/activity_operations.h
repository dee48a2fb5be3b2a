#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

// The "PartsEngine" operations on activities (named screens of parts and the
// script's bookkeeping for them): 24 to 26 move an activity with its parts
// into and out of a script array, sub-operations 7 to 39 read and change one
// activity, load and save activity files. Each names the activity first; with
// no activity of that name (or no engine) the outputs get 0 and empty texts.
std::span<const kolm3vm::SLibraryFunction> ActivityOperations();
std::span<const SSubOperation> ActivitySubOperations();

}  // namespace partsengine
