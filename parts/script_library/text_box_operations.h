#pragma once

#include <vector>

#include "parts/script_library/operation_rows.h"

namespace partsengine {

// The single-line text box operations of the "PartsEngine" library: each row
// makes the part's view a text box (view kind 4; a view of another kind is
// replaced by a new box with default settings), getters included, then sets
// or reads one setting of its model. Operations 207 and 208 open and close
// the input method.

// Operations 194 to 208 and sub-operations 79 to 82, in number order.
const std::vector<SPartOperationRow>& GetTextBoxOperations();
const std::vector<SPartSubOperationRow>& GetTextBoxSubOperations();

}  // namespace partsengine
