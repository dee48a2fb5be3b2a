#pragma once

#include <cstdint>

#include "script_vm/instructions/handler_table.h"
#include "script_vm/hll_cell.h"
#include "script_vm/script/jab_records.h"

// Script-library call instructions.
namespace kolm3vm {

// One library call in progress: the argument block and the by-value string,
// struct and array pages it passes, which the call releases afterwards. It
// lives on the instruction's own stack frame, so a call allocates nothing.
struct CHLLCall {
    HLLCell m_arguments[kMaxHLLArguments] = {};
    std::int32_t m_strings[kMaxHLLArguments];
    std::int32_t m_structs[kMaxHLLArguments];
    std::int32_t m_arrays[kMaxHLLArguments];
    std::int32_t m_stringCount = 0;
    std::int32_t m_structCount = 0;
    std::int32_t m_arrayCount = 0;
};

// CALLHLL library, function: calls a script-library function with arguments
// from the operand stack and pushes its result by the declared return type.
bool ExecCallHLL(CJaffaVM& vm);

constexpr void AddHllHandlers(HandlerTable& table) {
    table[OP_CALLHLL] = &ExecCallHLL;
}

}  // namespace kolm3vm
