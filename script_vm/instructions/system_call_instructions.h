#pragma once

#include <cstdint>
#include <string>

#include "script_vm/instructions/handler_table.h"

// System calls: CALLSYS and the services it numbers.
namespace kolm3vm {

inline constexpr std::int32_t kSystemCallCount = 29;

bool ExecCallSys(CJaffaVM& vm);

// The folder every save call works in: the save path followed by the save
// folder of the start-up settings; with create it is made when missing.
std::string GetSaveFolder(CJaffaVM& vm, bool create);
// Addresses a script may have opened: http and https only.
bool IsWebAddress(const std::string& address);

constexpr void AddSystemCallHandlers(HandlerTable& table) {
    table[OP_CALLSYS] = &ExecCallSys;
}

}  // namespace kolm3vm
