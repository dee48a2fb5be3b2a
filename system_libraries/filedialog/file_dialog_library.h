#pragma once

#include "script_vm/hll_cell.h"

// The "FileDialog" script library: the open-file and save-file dialogs
// with a title, a first folder, a proposed name and a filter list.
namespace filedialog {

// Op 0 OpenFileDialog, op 1 SaveFileDialog: (ref string path, string title,
// string folder, string[] filter names, string[] filter patterns) -> bool.
// False for an op above 1.
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace filedialog
