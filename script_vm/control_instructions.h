#pragma once

#include "script_vm/handler_table.h"

// Control-flow, message and character instructions.
namespace kolm3vm {

constexpr void AddControlHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
