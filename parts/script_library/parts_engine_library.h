#pragma once

#include <cstdint>
#include <vector>

#include "parts/storage/script_array_image.h"
#include "parts/script_library/sub_operation.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

class IVMArray;

namespace partsengine {

class CGUIComponent;
class CGUIControllerStack;
class CGUIMessageList;

// What the "PartsEngine" operations work on when there is no parts engine
// (tests of the library): a message queue and a controller stack.
struct CPartsEngineTargets {
    CGUIMessageList* m_messages = nullptr;
    CGUIControllerStack* m_stack = nullptr;
};
void SetTargets(const CPartsEngineTargets& targets);
// The stack the operations work on: the engine's, else the targets'.
CGUIControllerStack* GetLibraryStack();

// The library's start-up (the main system's component creation, again at
// every reset): the view kinds built so far join the view factory and the
// parts engine is made anew (partsengine::Create). The operations work on
// that engine; without one, on the targets set here.
bool CreateLibrary();
void DestroyLibrary();
// The engine's second start-up phase, called by the main system once the
// script is loaded; false without an engine or when it fails.
bool InitEngine();

// Part lookup of the operations. GetPart finds the part in the controller
// stack or makes it there; a number below 1 is shown in the machine's error
// box and gives null. FindExistingPart makes nothing.
CGUIComponent* GetPart(std::int32_t number);
CGUIComponent* FindExistingPart(std::int32_t number);

// The "PartsEngine" dispatcher: operations 0 to 364, one row each in
// FunctionTable(). False for a number outside the table, so the machine
// reports the call as failed; true otherwise, also when the operation found
// nothing to act on.
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);
const kolm3vm::CLibraryTable& FunctionTable();

// Operation 0: sub-operation over an int, a float and a string array, one
// row each in SubOperationTable(). -1 when an array is missing; else 1,
// whether or not the sub-operation ran (a number above 164 runs nothing,
// nor does one whose arrays are shorter than the elements it names).
std::int32_t HLLDispatchEx(std::int32_t number, IVMArray* ints, IVMArray* floats, IVMArray* strings);
const CSubOperationTable& SubOperationTable();

// CopyIntsToVMArray (an int list handed back through a script array) lives with the script-array images.

}  // namespace partsengine
