#pragma once

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The virtual machine's own script library "Kolm3VM": the script's function
// names, the call profiler and page-heap figures, served from the single
// virtual machine (every function fails while there is none).
namespace kolm3vm {

const CLibraryTable& FunctionTable();
bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result);

}  // namespace kolm3vm
