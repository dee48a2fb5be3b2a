#pragma once

#include "script_vm/vm_interface.h"
#include "script_vm/vm_trace_callback_dummy.h"

namespace kolm3vm {

class CJaffaVM;

// Holds the trace callback the debug loop calls after each stepped instruction.
class CVMSetTraceCallBack : public IVMSetTraceCallback {
public:
    explicit CVMSetTraceCallBack(CJaffaVM* vm) : m_vm(vm), m_callback(&m_dummy) {}
    ~CVMSetTraceCallBack() override = default;

    bool SetTraceCallback(IVMTraceCallback* callback) override;
    IVMTraceCallback* GetCallback() const { return m_callback; }

private:
    CJaffaVM* m_vm;
    CVMTraceCallbackDummy m_dummy;
    IVMTraceCallback* m_callback;
};

}  // namespace kolm3vm
