/*
 * Links the struct opcodes to their handlers: the functions declared here share one signature, and
 * AddStructHandlers writes their addresses into a table indexed by opcode. A handler that is
 * declared but not entered there is not reached through the table.
 */
#pragma once

#include "script_vm/instructions/handler_table.h"

// Struct instructions: copy, assign, swap and release struct objects, and the
// fused moves between local, member and global variables.
namespace kolm3vm {

bool ExecStructPop(CJaffaVM& vm);
bool ExecStructAssign(CJaffaVM& vm);
bool ExecShStructAssign(CJaffaVM& vm);
bool ExecStructRef(CJaffaVM& vm);
bool ExecStructRef2(CJaffaVM& vm);
bool ExecShMemStructRef(CJaffaVM& vm);
bool ExecObjSwap(CJaffaVM& vm);
bool ExecShMemAssignLocal(CJaffaVM& vm);
bool ExecShLocalAssignMem(CJaffaVM& vm);
bool ExecShMemAssignLocalBool(CJaffaVM& vm);
bool ExecShGlobalAssignLocal(CJaffaVM& vm);
bool ExecShLocRefAssignMem(CJaffaVM& vm);
bool ExecShLocOutOfRange(CJaffaVM& vm);

// Works on the caller's table in place and leaves slots of other opcodes as they are. Being
// constexpr, it can also fill a table during constant evaluation.
constexpr void AddStructHandlers(HandlerTable& table) {
    table[OP_SR_POP] = &ExecStructPop;
    table[OP_SR_ASSIGN] = &ExecStructAssign;
    table[OP_SH_SR_ASSIGN] = &ExecShStructAssign;
    table[OP_SR_REF] = &ExecStructRef;
    table[OP_SR_REF2] = &ExecStructRef2;
    table[OP_SH_MEM_SR_REF] = &ExecShMemStructRef;
    table[OP_OBJSWAP] = &ExecObjSwap;
    table[OP_SH_MEM_ASSIGN_LOCAL] = &ExecShMemAssignLocal;
    table[OP_SH_LOCAL_ASSIGN_MEM] = &ExecShLocalAssignMem;
    table[OP_SH_MEM_ASSIGN_LOCAL_BOOL] = &ExecShMemAssignLocalBool;
    table[OP_SH_GLOBAL_ASSIGN_LOCAL] = &ExecShGlobalAssignLocal;
    table[OP_SH_LOCREF_ASSIGN_MEM] = &ExecShLocRefAssignMem;
    table[OP_SH_LOC_OUTOFRANGE] = &ExecShLocOutOfRange;
}

}  // namespace kolm3vm
