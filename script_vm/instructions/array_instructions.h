/*
 * Declares the handlers of the array opcodes and enters them into a handler table. They share one
 * signature, taking the machine and returning a bool, so that the table can hold them side by
 * side. AddArrayHandlers is constexpr, which allows the table to be filled while compiling,
 * although the handlers themselves are ordinary functions defined in source files.
 */
#pragma once

#include "script_vm/instructions/handler_table.h"

// Array instructions: allocation and size, copying and filling, growing and
// shrinking one-dimensional arrays, finding, sorting and reversing, and the
// fused forms on local, member and global variables.
namespace kolm3vm {

bool ExecArrayAlloc(CJaffaVM& vm);
bool ExecArrayRealloc(CJaffaVM& vm);
bool ExecArrayFree(CJaffaVM& vm);
bool ExecArrayNumof(CJaffaVM& vm);
// The fused forms defined beside the plain handlers take their operands from the instruction
// stream, so the stack need not hold a page and slot for them.
bool ExecShGlobalArrayNumof(CJaffaVM& vm);
bool ExecShMemArrayNumof(CJaffaVM& vm);
bool ExecArrayEmpty(CJaffaVM& vm);
bool ExecShIfMemArrayNotEmpty(CJaffaVM& vm);
bool ExecArrayRef(CJaffaVM& vm);
bool ExecArrayCopy(CJaffaVM& vm);
bool ExecArrayFill(CJaffaVM& vm);
bool ExecArrayPushBack(CJaffaVM& vm);
bool ExecArrayPopBack(CJaffaVM& vm);
bool ExecArrayInsert(CJaffaVM& vm);
bool ExecArrayErase(CJaffaVM& vm);
bool ExecShMemArrayPushBackLoc(CJaffaVM& vm);
bool ExecShGlobalArrayPushBackLoc(CJaffaVM& vm);
bool ExecShLocArrayPushBackLoc(CJaffaVM& vm);
bool ExecShLocArrayPushBackLocCopy(CJaffaVM& vm);
bool ExecShGlobalArrayPushBackLocCopy(CJaffaVM& vm);
bool ExecShMemArrayPushBackLocCopy(CJaffaVM& vm);
// array_search_instructions.cpp
bool ExecArrayFind(CJaffaVM& vm);
bool ExecShStringRefArrayFind(CJaffaVM& vm);
bool ExecArraySort(CJaffaVM& vm);
bool ExecArraySortByMember(CJaffaVM& vm);
bool ExecArrayReverse(CJaffaVM& vm);

// Writes only the entries of the array opcodes and leaves the rest as they are, so defaults have
// to be in place before the call; filling them in later would overwrite these handlers. A new
// instruction needs both a declaration above and an entry here.
constexpr void AddArrayHandlers(HandlerTable& table) {
    table[OP_A_ALLOC] = &ExecArrayAlloc;
    table[OP_A_REALLOC] = &ExecArrayRealloc;
    table[OP_A_FREE] = &ExecArrayFree;
    table[OP_A_NUMOF] = &ExecArrayNumof;
    table[OP_SH_GLOBAL_A_NUMOF] = &ExecShGlobalArrayNumof;
    table[OP_SH_MEM_A_NUMOF] = &ExecShMemArrayNumof;
    table[OP_A_EMPTY] = &ExecArrayEmpty;
    table[OP_SH_IF_MEM_A_NOTEMPTY] = &ExecShIfMemArrayNotEmpty;
    table[OP_A_REF] = &ExecArrayRef;
    table[OP_A_COPY] = &ExecArrayCopy;
    table[OP_A_FILL] = &ExecArrayFill;
    table[OP_A_PUSHBACK] = &ExecArrayPushBack;
    table[OP_A_POPBACK] = &ExecArrayPopBack;
    table[OP_A_INSERT] = &ExecArrayInsert;
    table[OP_A_ERASE] = &ExecArrayErase;
    table[OP_SH_MEM_A_PUSHBACK_LOC] = &ExecShMemArrayPushBackLoc;
    table[OP_SH_GLOBAL_A_PUSHBACK_LOC] = &ExecShGlobalArrayPushBackLoc;
    table[OP_SH_LOC_A_PUSHBACK_LOC] = &ExecShLocArrayPushBackLoc;
    table[OP_SH_LOC_A_PUSHBACK_LOCCOPY] = &ExecShLocArrayPushBackLocCopy;
    table[OP_SH_GLOBAL_A_PUSHBACK_LOCCOPY] = &ExecShGlobalArrayPushBackLocCopy;
    table[OP_SH_MEM_A_PUSHBACK_LOCCOPY] = &ExecShMemArrayPushBackLocCopy;
    table[OP_A_FIND] = &ExecArrayFind;
    table[OP_SH_SREF_A_FIND] = &ExecShStringRefArrayFind;
    table[OP_A_SORT] = &ExecArraySort;
    table[OP_A_SORT_MEM] = &ExecArraySortByMember;
    table[OP_A_REVERSE] = &ExecArrayReverse;
}

}  // namespace kolm3vm
