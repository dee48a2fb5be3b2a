#pragma once

#include "script_vm/handler_table.h"

// System calls.
namespace kolm3vm {

constexpr void AddSystemCallHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
