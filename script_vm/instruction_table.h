#pragma once

#include <array>

#include "script_vm/jaffa_vm.h"
#include "script_vm/opcode_table.h"

namespace kolm3vm {

// The handler of every opcode that the dispatcher does not carry out itself,
// indexed by opcode. Undefined opcodes report the undefined-opcode error;
// instructions not built in yet report that they are not.
extern const std::array<InstructionHandler, kOpcodeCount> kInstructionHandlers;

}  // namespace kolm3vm
