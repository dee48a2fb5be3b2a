#pragma once

#include "script_vm/handler_table.h"

// Arithmetic, comparison and conversion instructions.
namespace kolm3vm {

constexpr void AddArithmeticHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
