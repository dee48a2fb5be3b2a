#pragma once

#include <array>

#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/script/opcode_table.h"

namespace kolm3vm {

// The table of instruction handlers, indexed by opcode. Each group of
// instructions fills its own entries through a constexpr Add...Handlers
// function in its header, so that the table is built at compile time.
using HandlerTable = std::array<InstructionHandler, kOpcodeCount>;

}  // namespace kolm3vm
