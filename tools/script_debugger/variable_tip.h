#pragma once

#include <string>

#include "tools/script_debugger/debug_records.h"
#include "tools/script_debugger/debug_vm.h"

namespace dpanalysis {

// The balloon text for a variable occurrence: "<kind prefix><type> <name> =
// <value>", the value read live through the machine's debugger interfaces.
// Whatever cannot be read shows "?"; reading never changes the machine and
// never reads outside a page's block.
std::string GetTipText(const CVarSourceRecord& record, const CDebugVM& vm);

}  // namespace dpanalysis
