/*
 * Builds the array of function pointers through which the run loop calls an instruction's code
 * outside itself. The table is filled in layers, each overwriting the one before: the
 * undefined-opcode report, the not-built report for defined opcodes, then the real handlers. The
 * run loop indexes it without a range test, since codes from kOpcodeCount up get a step kind of
 * their own.
 */
#include "script_vm/instructions/instruction_table.h"

#include <array>
#include <cstring>

#include "script_vm/instructions/arithmetic_instructions.h"
#include "script_vm/instructions/array_instructions.h"
#include "script_vm/instructions/call_instructions.h"
#include "script_vm/instructions/control_instructions.h"
#include "script_vm/instructions/delegate_instructions.h"
#include "script_vm/instructions/format_instructions.h"
#include "script_vm/instructions/hll_instructions.h"
#include "script_vm/instructions/object_instructions.h"
#include "script_vm/instructions/string_instructions.h"
#include "script_vm/instructions/struct_instructions.h"
#include "script_vm/instructions/system_call_instructions.h"
#include "script_vm/instructions/variable_instructions.h"

namespace kolm3vm {

namespace {

unsigned CurrentOpcode(const CJaffaVM& vm) {
    std::uint16_t opcode;
    // The dispatcher stores the pointer already past the two opcode bytes, so this holds only
    // until a handler moves it.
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

constexpr HandlerTable BuildTable() {
    HandlerTable table{};
    // Leaves no null entry, because the run loop calls through the table untested.
    for (unsigned op = 0; op < kOpcodeCount; ++op)
        table[op] = &Undefined;
    // Every defined opcode starts as not built; the dispatcher carries out the
    // simple ones itself and never looks here for them.
    for (unsigned op = 0; op < kOpcodeCount; ++op) {
        if (kOpcodeTable[op].defined)
            table[op] = &NotBuiltYet;
    }

    // REF, IFZ and others with a fast path in the run loop still need entries: it falls back here,
    // for instance on an empty stack.
    table[OP_CALLFUNC] = &ExecCallFunc;
    table[OP_CALLMETHOD] = &ExecCallMethod;
    table[OP_RETURN] = &ExecReturn;
    table[OP_REF] = &ExecRef;
    table[OP_ASSIGN] = &ExecAssign;
    table[OP_SH_GLOBALREF] = &ExecGlobalRef;
    table[OP_SH_LOCALREF] = &ExecLocalRef;
    table[OP_IFZ] = &ExecIfZero;
    table[OP_IFNZ] = &ExecIfNotZero;

    AddObjectHandlers(table);
    AddArithmeticHandlers(table);
    AddStringHandlers(table);
    AddHllHandlers(table);
    AddStructHandlers(table);
    AddDelegateHandlers(table);
    AddControlHandlers(table);
    AddFormatHandlers(table);
    AddArrayHandlers(table);
    AddSystemCallHandlers(table);
    return table;
}

}  // namespace

// The header's extern declaration gives this const external linkage.
const HandlerTable kInstructionHandlers = BuildTable();

}  // namespace kolm3vm
