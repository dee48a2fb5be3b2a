#pragma once

#include "script_vm/hll_cell.h"
#include "script_vm/script/jab_records.h"

namespace kolm3vm {

// Calls a function exported by a script-library module.
//
// The module's side of the contract: the function takes one HLLCell per
// declared argument (0 to 26; ints, floats and bools in the low 32 bits,
// floats by their bits, views and reference addresses as pointers) with the
// platform's C calling convention, and returns by the declared return type:
// nothing (void), an integer no wider than a cell (int, bool, or an IString
// pointer for a string), or a float.
class CCallDLL {
public:
    // The result as a cell: 0 for void, the integer result for int, string and
    // bool, the float result's bits for float. Any other return type shows
    // "CCallDLL::DynaCall() Couldn't receive result object type [%d]", does
    // not call the function and gives 0.
    static HLLCell DynaCall(const HLLCell* arguments, const CHLLFunction& function, void* address);
};

}  // namespace kolm3vm
