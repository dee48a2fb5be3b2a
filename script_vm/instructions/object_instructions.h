/*
 * Links five opcodes to their handler functions by writing the functions' addresses into the
 * caller's table; the handlers share one signature, taking the machine and returning a bool.
 */
#pragma once

#include "script_vm/instructions/handler_table.h"

// Assertion, object creation and page-count instructions.
namespace kolm3vm {

bool ExecAssert(CJaffaVM& vm);
bool ExecNew(CJaffaVM& vm);
bool ExecDeletePage(CJaffaVM& vm);
bool ExecSpInc(CJaffaVM& vm);
bool ExecSpDec(CJaffaVM& vm);

constexpr void AddObjectHandlers(HandlerTable& table) {
    table[OP_ASSERT] = &ExecAssert;
    table[OP_NEW] = &ExecNew;
    table[OP_DELETEPAGE] = &ExecDeletePage;
    table[OP_SP_INC] = &ExecSpInc;
    table[OP_SP_DEC] = &ExecSpDec;
}

}  // namespace kolm3vm
