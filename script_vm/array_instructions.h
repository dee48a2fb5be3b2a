#pragma once

#include "script_vm/handler_table.h"

// Array instructions.
namespace kolm3vm {

constexpr void AddArrayHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
