#pragma once

#include "script_vm/instructions/handler_table.h"

namespace kolm3vm {

// The handler of every opcode that the dispatcher does not carry out itself,
// indexed by opcode. Undefined opcodes report the undefined-opcode error;
// instructions not built in yet report that they are not.
extern const HandlerTable kInstructionHandlers;

}  // namespace kolm3vm
