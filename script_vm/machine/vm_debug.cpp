#include "script_vm/machine/vm_debug.h"

#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/machine/jaffa_vm_debug.h"

namespace kolm3vm {

int CVMDebug::GetIP() {
    return m_owner->GetVM()->GetCodeOffset();
}

bool CVMDebug::Break() {
    CJaffaVM* vm = m_owner->GetVM();
    vm->SetDebuggerRunning(false);
    // The run loop tests the state when the tool's call returns to it.
    const bool debugMode = vm->IsDebugMode();
    if (debugMode && vm->GetRunState() == RUN_STATE_RUNNING)
        vm->SetRunState(RUN_STATE_HALTED);
    return debugMode;
}

void CVMDebug::StepIn() {
    CJaffaVM* vm = m_owner->GetVM();
    vm->SetDebuggerRunning(true);
    vm->SetSingleStep(false);
}

void CVMDebug::StepOver() {
    CJaffaVM* vm = m_owner->GetVM();
    vm->SetDebuggerRunning(true);
    vm->SetSingleStep(true);
}

}  // namespace kolm3vm
