#include "script_vm/instruction_table.h"

#include <array>
#include <cstring>

#include "script_vm/call_instructions.h"
#include "script_vm/variable_instructions.h"

namespace kolm3vm {

namespace {

unsigned CurrentOpcode(const CJaffaVM& vm) {
    std::uint16_t opcode;
    std::memcpy(&opcode, vm.GetInstructionPointer() - 2, 2);
    return opcode;
}

bool Undefined(CJaffaVM& vm) {
    return vm.ReportUndefinedOpcode(CurrentOpcode(vm));
}

// Placeholder for the instructions of later work: a clear script error.
bool NotBuiltYet(CJaffaVM& vm) {
    return vm.ReportNotBuiltYet(CurrentOpcode(vm));
}

constexpr std::array<InstructionHandler, kOpcodeCount> BuildTable() {
    std::array<InstructionHandler, kOpcodeCount> table{};
    for (unsigned op = 0; op < kOpcodeCount; ++op)
        table[op] = &Undefined;
    // Every defined opcode starts as not built; the dispatcher carries out the
    // simple ones itself and never looks here for them.
    for (unsigned op = 0; op < kOpcodeCount; ++op) {
        if (kOpcodeTable[op].defined)
            table[op] = &NotBuiltYet;
    }

    table[OP_CALLFUNC] = &ExecCallFunc;
    table[OP_CALLMETHOD] = &ExecCallMethod;
    table[OP_RETURN] = &ExecReturn;
    table[OP_REF] = &ExecRef;
    table[OP_ASSIGN] = &ExecAssign;
    table[OP_SH_GLOBALREF] = &ExecGlobalRef;
    table[OP_SH_LOCALREF] = &ExecLocalRef;
    table[OP_IFZ] = &ExecIfZero;
    table[OP_IFNZ] = &ExecIfNotZero;
    return table;
}

}  // namespace

const std::array<InstructionHandler, kOpcodeCount> kInstructionHandlers = BuildTable();

}  // namespace kolm3vm
