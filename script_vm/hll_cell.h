#pragma once

#include <cstdint>

namespace kolm3vm {

// One cell of a script-library argument block or result. Wide enough for a
// pointer (strings, struct and array views, reference addresses); ints,
// floats and bools sit in the low 32 bits.
using HLLCell = std::uintptr_t;

// The dispatcher form of a built-in script library: function number, argument
// block, result cell; false for a number outside the library's table.
using HLLDispatchFunc = bool (*)(int function, HLLCell* arguments, HLLCell* result);

}  // namespace kolm3vm
