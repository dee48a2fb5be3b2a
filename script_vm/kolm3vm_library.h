#pragma once

#include "script_vm/hll_cell.h"

// The virtual machine's own script library "Kolm3VM", served from the single
// virtual machine:
//   0  (array@string) -> bool  fills the array with the names of the script's
//                               plain functions (not methods), in table order
//   1  () -> bool               starts the call profiler
//   2  () -> bool               stops it
//   3  () -> int                pages in the page table
//   4  () -> int                memory use of the page heap in bytes
namespace kolm3vm {

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result);

}  // namespace kolm3vm
