/*
 * Finds the running program's script machine and keeps its debugger interfaces as plain pointers.
 * Attach has to succeed before Pause and Resume can reach the machine: without a debug interface
 * they only flip the paused flag in the shared state. The list windows test that flag before they
 * act on a left click.
 */
#include "tools/script_debugger/debug_vm.h"

#include "foundation/app.h"
#include "foundation/contracts/main_system_interface.h"
#include "tools/script_debugger/shared_state.h"

namespace dpanalysis {

IVM* FindVM() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    return mainSystem ? static_cast<IVM*>(mainSystem->QueryInterface(kolm3vm::kIID_IVM)) : nullptr;
}

bool CDebugVM::Attach() {
    IVM* vm = FindVM();
    if (!vm)
        return false;
    m_vm = vm;
    m_debug = static_cast<IVMDebug*>(vm->QueryInterface(kolm3vm::kIID_IVMDebug));
    if (!m_debug)
        return false;
    m_trace = static_cast<IVMSetTraceCallback*>(vm->QueryInterface(kolm3vm::kIID_IVMSetTraceCallback));
    if (!m_trace)
        return false;
    // The trace filter is optional: a null here does not fail Attach, unlike the other interfaces
    // asked for.
    m_filter = static_cast<IVMTraceFilter*>(vm->QueryInterface(kolm3vm::kIID_IVMTraceFilter));
    m_page = static_cast<IVMDebugPage3*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugPage3));
    if (!m_page)
        return false;
    m_jab = static_cast<IVMDebugJabFile*>(vm->QueryInterface(kolm3vm::kIID_IVMDebugJabFile));
    return m_jab != nullptr;
}

void CDebugVM::Pause() {
    CSharedState& state = SharedState();
    if (state.m_paused)
        return;
    if (m_debug)
        m_debug->Break();
    state.m_paused = true;
}

void CDebugVM::Resume() {
    CSharedState& state = SharedState();
    if (!state.m_paused)
        return;
    if (m_debug)
        m_debug->StepIn();
    state.m_paused = false;
}

}  // namespace dpanalysis
