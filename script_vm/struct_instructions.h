#pragma once

#include "script_vm/handler_table.h"

// Struct instructions.
namespace kolm3vm {

constexpr void AddStructHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
