#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

// The scroll-bar, list-box and combo-box operations of the "PartsEngine"
// library: each row makes the part's view the kind it serves (a view of
// another kind is replaced by a new widget with default settings), getters
// included, then sets or reads one setting. Vertical scroll bars 152 to
// 172, horizontal ones 173 to 193 (the same rows 21 further), list boxes 209
// to 231, combo boxes 232 to 241; sub-operations 83 to 86 (the spare
// values). In number order.
std::span<const kolm3vm::SLibraryFunction> ScrollbarOperations();
std::span<const kolm3vm::SLibraryFunction> ListComboOperations();
std::span<const SSubOperation> ListComboSubOperations();

}  // namespace partsengine
