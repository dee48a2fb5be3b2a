#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

// The built-in trace callback: does nothing.
class CVMTraceCallbackDummy : public IVMTraceCallback {
public:
    CVMTraceCallbackDummy() = default;
    ~CVMTraceCallbackDummy() override = default;
    bool Trace(int) override { return true; }
};

}  // namespace kolm3vm
