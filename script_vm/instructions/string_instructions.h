#pragma once

#include "script_vm/instructions/handler_table.h"

// String instructions: constants, copies, joins, comparisons, lengths,
// searches, parts and single characters, with their fused forms on the
// current pages.
namespace kolm3vm {

bool ExecStringPush(CJaffaVM& vm);
bool ExecStringPop(CJaffaVM& vm);
bool ExecStringAdd(CJaffaVM& vm);
bool ExecStringAssign(CJaffaVM& vm);
bool ExecStringRef(CJaffaVM& vm);
bool ExecStringPlusA2(CJaffaVM& vm);
// S_PLUSA2 followed by S_POP, for the run loop: the same effect without the
// copy that S_POP would release; the instruction pointer moves past the S_POP.
bool ExecStringPlusA2Dropped(CJaffaVM& vm);
// S_PUSH, S_PLUSA2 and S_POP, for the run loop: the constant appended to the
// string page under it on the stack, without the pages the three would make
// and release; the instruction pointer moves past the S_POP. Anything
// unusual is left to S_PUSH alone.
bool ExecStringPushAppendDropped(CJaffaVM& vm);
bool ExecStringAssignRef(CJaffaVM& vm);
bool ExecStringAssignFuncStackName(CJaffaVM& vm);
bool ExecStringAssignConstant(CJaffaVM& vm);
bool ExecStringAssignLocal(CJaffaVM& vm);
bool ExecStringAssignMember(CJaffaVM& vm);
bool ExecStringAssignGlobal(CJaffaVM& vm);
bool ExecMemberStringAssignLocal(CJaffaVM& vm);
bool ExecMemberCopy(CJaffaVM& vm);
bool ExecGlobalCopy(CJaffaVM& vm);
bool ExecLocalCopy(CJaffaVM& vm);
bool ExecStringEq(CJaffaVM& vm);
bool ExecStringNe(CJaffaVM& vm);
bool ExecStringLt(CJaffaVM& vm);
bool ExecStringGt(CJaffaVM& vm);
bool ExecStringLte(CJaffaVM& vm);
bool ExecStringGte(CJaffaVM& vm);
bool ExecMemberEqLocal(CJaffaVM& vm);
bool ExecMemberNeLocal(CJaffaVM& vm);
bool ExecLocalEqConstant(CJaffaVM& vm);
bool ExecLocalNeConstant(CJaffaVM& vm);
bool ExecMemberNeConstant(CJaffaVM& vm);
bool ExecGlobalNeConstant(CJaffaVM& vm);
bool ExecIfStringRefNeConstant(CJaffaVM& vm);
bool ExecStringLength(CJaffaVM& vm);
bool ExecStringLengthByte(CJaffaVM& vm);
bool ExecStringLength2(CJaffaVM& vm);
bool ExecStringLengthByte2(CJaffaVM& vm);
bool ExecStringEmpty(CJaffaVM& vm);
bool ExecStringRefEmpty(CJaffaVM& vm);
bool ExecLocalStringEmpty(CJaffaVM& vm);
bool ExecMemberStringEmpty(CJaffaVM& vm);
bool ExecGlobalStringEmpty(CJaffaVM& vm);
bool ExecStringFind(CJaffaVM& vm);
bool ExecStringGetPart(CJaffaVM& vm);
bool ExecStringPushBack2(CJaffaVM& vm);
bool ExecStringPopBack2(CJaffaVM& vm);
bool ExecStringErase2(CJaffaVM& vm);

constexpr void AddStringHandlers(HandlerTable& table) {
    table[OP_S_PUSH] = &ExecStringPush;
    table[OP_S_POP] = &ExecStringPop;
    table[OP_S_ADD] = &ExecStringAdd;
    table[OP_S_ASSIGN] = &ExecStringAssign;
    table[OP_S_REF] = &ExecStringRef;
    table[OP_S_PLUSA2] = &ExecStringPlusA2;
    table[OP_SH_S_ASSIGN_REF] = &ExecStringAssignRef;
    table[OP_SH_S_ASSIGN_FUNCSTACKNAME] = &ExecStringAssignFuncStackName;
    table[OP_SH_S_ASSIGN_STR0] = &ExecStringAssignConstant;
    table[OP_SH_SASSIGN_LOCALSREF] = &ExecStringAssignLocal;
    table[OP_SH_SASSIGN_STRUCTSREF] = &ExecStringAssignMember;
    table[OP_SH_SASSIGN_GLOBALSREF] = &ExecStringAssignGlobal;
    table[OP_SH_STRUCTREF_SASSIGN_LOCALSREF] = &ExecMemberStringAssignLocal;
    table[OP_SH_MEM_COPY] = &ExecMemberCopy;
    table[OP_SH_GLOBAL_COPY] = &ExecGlobalCopy;
    table[OP_SH_LOC_COPY] = &ExecLocalCopy;
    table[OP_S_EQ] = &ExecStringEq;
    table[OP_S_NE] = &ExecStringNe;
    table[OP_S_LT] = &ExecStringLt;
    table[OP_S_GT] = &ExecStringGt;
    table[OP_S_LTE] = &ExecStringLte;
    table[OP_S_GTE] = &ExecStringGte;
    table[OP_SH_MEM_S_EQ_LOC] = &ExecMemberEqLocal;
    table[OP_SH_MEM_S_NE_LOC] = &ExecMemberNeLocal;
    table[OP_SH_LOC_S_EQ_STR0] = &ExecLocalEqConstant;
    table[OP_SH_LOC_S_NE_STR0] = &ExecLocalNeConstant;
    table[OP_SH_MEM_S_NE_STR0] = &ExecMemberNeConstant;
    table[OP_SH_GLOBAL_S_NE_STR0] = &ExecGlobalNeConstant;
    table[OP_SH_IF_SREF_NE_STR0] = &ExecIfStringRefNeConstant;
    table[OP_S_LENGTH] = &ExecStringLength;
    table[OP_S_LENGTHBYTE] = &ExecStringLengthByte;
    table[OP_S_LENGTH2] = &ExecStringLength2;
    table[OP_S_LENGTHBYTE2] = &ExecStringLengthByte2;
    table[OP_S_EMPTY] = &ExecStringEmpty;
    table[OP_SH_SREF_EMPTY] = &ExecStringRefEmpty;
    table[OP_SH_LOC_S_EMPTY] = &ExecLocalStringEmpty;
    table[OP_SH_MEM_S_EMPTY] = &ExecMemberStringEmpty;
    table[OP_SH_GLOBAL_S_EMPTY] = &ExecGlobalStringEmpty;
    table[OP_S_FIND] = &ExecStringFind;
    table[OP_S_GETPART] = &ExecStringGetPart;
    table[OP_S_PUSHBACK2] = &ExecStringPushBack2;
    table[OP_S_POPBACK2] = &ExecStringPopBack2;
    table[OP_S_ERASE2] = &ExecStringErase2;
}

}  // namespace kolm3vm
