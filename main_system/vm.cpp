/*
 * Owns the program's reference to the script machine and drives it. Create replaces any earlier
 * machine, Run executes the script, and the state queries combine the machine's own state with
 * m_inRun.
 */
#include "main_system/vm.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/vm_interface.h"

namespace kolm0 {

CVM::~CVM() {
    Release();
}

// The debug interface was obtained from m_vm, so its pointer is dropped along with it.
void CVM::ReleaseHeld() {
    m_debugMode = nullptr;
    if (m_vm)
        m_vm->Release();
    m_vm = nullptr;
}

void CVM::Release() {
    ReleaseHeld();
    kolm3vm::DestroyVM();
}

bool CVM::Create(platform::InstanceHandle instance) {
    Release();
    if (!kolm3vm::CreateVM(instance))
        return false;
    kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
    if (!vm)
        return usernotice::ErrorBox("%s", common::SJ("VMの作成に失敗しました").c_str());
    vm->AddRef();
    vm->SetProfilerHotKeyInput(m_hotKeyInput);
    m_vm = vm;
    return true;
}

bool CVM::IsDebugMode() {
    if (!m_vm)
        return false;
    // Queried on first use and kept until ReleaseHeld.
    if (!m_debugMode)
        m_debugMode = static_cast<IVMDebugMode*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugMode));
    return m_debugMode && m_debugMode->IsDebugMode();
}

bool CVM::IsScriptRunning() const {
    const kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
    if (!m_inRun || !m_vm || !vm)
        return false;
    const auto state = vm->GetRunState();
    return state == kolm3vm::RUN_STATE_RUNNING ||
           (state == kolm3vm::RUN_STATE_HALTED && vm->GetDebuggerRunning() && vm->GetRunFlag());
}

// Not the exact opposite of IsScriptRunning: a halted machine with its run flag set but no
// debugger running is neither running nor ended.
bool CVM::HasScriptEnded() const {
    const kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
    if (!m_inRun || !m_vm || !vm)
        return true;
    const auto state = vm->GetRunState();
    return state == kolm3vm::RUN_STATE_STOPPED || (state == kolm3vm::RUN_STATE_HALTED && !vm->GetRunFlag());
}

bool CVM::Run() {
    if (!m_vm)
        return false;
    // Outside this call nothing runs the script, whatever state the machine is in.
    m_inRun = true;
    // The flag stays set for the length of this call, so code called from the script sees it as
    // running.
    m_vm->Run();
    m_inRun = false;
    return true;
}

}  // namespace kolm0
