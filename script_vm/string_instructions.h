#pragma once

#include "script_vm/handler_table.h"

// String instructions.
namespace kolm3vm {

constexpr void AddStringHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
