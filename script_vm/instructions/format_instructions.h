#pragma once

#include "script_vm/instructions/handler_table.h"

// String formatting instructions.
namespace kolm3vm {

// S_MOD: format, value, type -> a new string with the format's first
// directive replaced by the value.
bool ExecStringMod(CJaffaVM& vm);

constexpr void AddFormatHandlers(HandlerTable& table) {
    table[OP_S_MOD] = &ExecStringMod;
}

}  // namespace kolm3vm
