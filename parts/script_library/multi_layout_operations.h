#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

// The multi-line text box and layout box operations of the "PartsEngine"
// library: each row makes the part's view the kind it serves (a view of
// another kind is replaced by a new widget with default settings), getters
// included, then sets or reads one setting. Multi-line text boxes 242 to
// 254 and sub-operations 87 to 90 (the two spare values); layout boxes 255
// to 261 and sub-operations 91 to 95 (the inner margins). In number order.
std::span<const kolm3vm::SLibraryFunction> MultiLayoutOperations();
std::span<const SSubOperation> MultiLayoutSubOperations();

}  // namespace partsengine
