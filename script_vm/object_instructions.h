#pragma once

#include "script_vm/handler_table.h"

// Assertion, object creation and page-count instructions.
namespace kolm3vm {

constexpr void AddObjectHandlers(HandlerTable& table) {
    (void)table;
}

}  // namespace kolm3vm
