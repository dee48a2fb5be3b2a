#pragma once

#include "script_vm/instructions/handler_table.h"

// Control-flow, message and character instructions: switch tables, scenario
// jumps, the message function, the compiler's markers and single characters.
namespace kolm3vm {

bool ExecSwitch(CJaffaVM& vm);
bool ExecStringSwitch(CJaffaVM& vm);
bool ExecScenarioJump(CJaffaVM& vm);
bool ExecCallJump(CJaffaVM& vm);
bool ExecMessage(CJaffaVM& vm);
bool ExecFunctionMarker(CJaffaVM& vm);
bool ExecEndFunctionMarker(CJaffaVM& vm);
bool ExecEndOfFileMarker(CJaffaVM& vm);
bool ExecCharRef(CJaffaVM& vm);
bool ExecCharAssign(CJaffaVM& vm);

constexpr void AddControlHandlers(HandlerTable& table) {
    table[OP_CMD_SWITCH] = &ExecSwitch;
    table[OP_CMD_STRSWITCH] = &ExecStringSwitch;
    table[OP_CMD_SJUMP] = &ExecScenarioJump;
    table[OP_CALLJUMP] = &ExecCallJump;
    table[OP_MSG] = &ExecMessage;
    table[OP_FUNC] = &ExecFunctionMarker;
    table[OP_ENDFUNC] = &ExecEndFunctionMarker;
    table[OP_EOF] = &ExecEndOfFileMarker;
    table[OP_C_REF] = &ExecCharRef;
    table[OP_C_ASSIGN] = &ExecCharAssign;
}

}  // namespace kolm3vm
