#pragma once

#include "script_vm/handler_table.h"

// Delegate instructions.
namespace kolm3vm {

constexpr void AddDelegateHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
