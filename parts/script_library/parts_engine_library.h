#pragma once

#include <cstdint>
#include <vector>

#include "script_vm/hll_cell.h"

class IVMArray;

namespace partsengine {

class CGUIMessageList;

// What the "PartsEngine" operations work on: the parts engine's message
// queue (and, with the engine, its controller stack). Set by the library's
// start-up; tests set their own.
struct CPartsEngineTargets {
    CGUIMessageList* m_messages = nullptr;
};
void SetTargets(const CPartsEngineTargets& targets);
const CPartsEngineTargets& GetTargets();

// The "PartsEngine" dispatcher: operations 0 to 364. False for a number
// above 364 and for an operation whose group is not built yet, so the
// machine reports the call as failed; true otherwise, also when the
// operation found nothing to act on.
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

// Operation 0: sub-operation over an int, a float and a string array.
// -1 when an array is missing; else 1, whether or not the sub-operation ran
// (a number above 164 runs nothing, nor does one whose arrays are shorter
// than the elements it names). `built` is false for a sub-operation not
// built yet.
std::int32_t HLLDispatchEx(std::int32_t number, IVMArray* ints, IVMArray* floats, IVMArray* strings,
                           bool* built = nullptr);

// Hands a list of numbers back through a script array: an empty list leaves
// the array as it was; otherwise the array becomes one dimension of the
// list's length holding the numbers in order. False when the array is null
// or cannot be allocated.
bool CopyIntsToVMArray(const std::vector<std::int32_t>& values, IVMArray* array);

}  // namespace partsengine
