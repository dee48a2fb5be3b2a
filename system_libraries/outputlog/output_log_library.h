#pragma once

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The "OutputLog" script library: named log tabs of the log viewer
// (main_system/debug/output_log.h), written, cleared and saved by the script. With
// no log viewer, or a tab number that names no tab, an operation does nothing
// and gives its failure value (-1 or 0).
namespace outputlog {

// The library's functions, 0 to 5, and its dispatcher: false for any other number.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace outputlog
