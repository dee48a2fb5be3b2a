#pragma once

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The "FileDialog" script library: the open-file and save-file dialogs
// with a title, a first folder, a proposed name and a filter list.
namespace filedialog {

// The library's functions, op 0 OpenFileDialog and op 1 SaveFileDialog (ref
// string path, string title, string folder, string[] filter names, string[]
// filter patterns) -> bool, and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace filedialog
