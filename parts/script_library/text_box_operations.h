#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

// The single-line text box operations of the "PartsEngine" library: each row
// makes the part's view a text box (view kind 4; a view of another kind is
// replaced by a new box with default settings), getters included, then sets
// or reads one setting of its model. Operations 207 and 208 open and close
// the input method.

// Operations 194 to 208 and sub-operations 79 to 82, in number order.
std::span<const kolm3vm::SLibraryFunction> TextBoxOperations();
std::span<const SSubOperation> TextBoxSubOperations();

}  // namespace partsengine
