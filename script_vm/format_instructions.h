#pragma once

#include "script_vm/handler_table.h"

// String formatting instructions.
namespace kolm3vm {

constexpr void AddFormatHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
