#include "script_vm/vm_set_trace_callback.h"

#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

bool CVMSetTraceCallBack::SetTraceCallback(IVMTraceCallback* callback) {
    if (!callback) {
        m_callback = &m_dummy;
        return true;
    }
    m_callback = callback;
    const bool debugMode = m_vm->IsDebugMode();
    if (debugMode)
        m_vm->Pause();
    return debugMode;
}

}  // namespace kolm3vm
