#pragma once

#include <string>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The "SealEngine" script library: the scripts' way to the 3D component's
// plug-ins by number. Window thread.
namespace sealengine {

// A number the table knows: true with the function's result written; any
// other number false with the result cell untouched.
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);
// The library's functions, 0 to 314, by number and name.
const kolm3vm::CLibraryTable& FunctionTable();

// One float read from the text as "%f" reads it, in the C locale whatever
// the program's; 0.0 when it holds no number.
float ParseFloat(const std::string& text);

}  // namespace sealengine
