#pragma once

#include "script_vm/handler_table.h"

// Script-library call instructions.
namespace kolm3vm {

constexpr void AddHllHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
