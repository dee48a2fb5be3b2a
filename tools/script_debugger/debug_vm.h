#pragma once

#include "script_vm/vm_interface.h"

namespace dpanalysis {

// The debugger's hold on the machine: pause and resume, and the interfaces
// the value tips read. Pause and Resume keep the shared paused flag.
class CDebugVM {
public:
    virtual ~CDebugVM() = default;

    // Finds the machine through the main system and asks it for its debugger
    // interfaces; false at the first one missing (the machine hands them out
    // only in debug mode).
    bool Attach();
    // For tests and the run control: the interfaces given directly.
    void Attach(IVM* vm, IVMDebug* debug, IVMSetTraceCallback* trace, IVMDebugPage3* page,
                IVMDebugJabFile* jab) {
        m_vm = vm;
        m_debug = debug;
        m_trace = trace;
        m_page = page;
        m_jab = jab;
        m_filter = vm ? static_cast<IVMTraceFilter*>(vm->QueryInterface(kolm3vm::kIID_IVMTraceFilter)) : nullptr;
    }

    // Break once while running; nothing while paused.
    void Pause();
    // On again once while paused; nothing while running.
    void Resume();

    IVM* GetVM() const { return m_vm; }
    IVMDebug* GetDebug() const { return m_debug; }
    IVMSetTraceCallback* GetTraceSetter() const { return m_trace; }
    IVMDebugPage3* GetPage() const { return m_page; }
    IVMDebugJabFile* GetJabFile() const { return m_jab; }
    // Null when the machine skips no trace call for its callback.
    IVMTraceFilter* GetTraceFilter() const { return m_filter; }

private:
    IVM* m_vm = nullptr;
    IVMDebug* m_debug = nullptr;
    IVMSetTraceCallback* m_trace = nullptr;
    IVMDebugPage3* m_page = nullptr;
    IVMDebugJabFile* m_jab = nullptr;
    IVMTraceFilter* m_filter = nullptr;
};

// The machine of the running program, found through the main system; null
// when there is none.
IVM* FindVM();

}  // namespace dpanalysis
