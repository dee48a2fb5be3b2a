#pragma once

#include "foundation/contracts/debug_mode_interface.h"

namespace kolm0 {

class CVM;

// IDebugMode for components that behave differently in debug mode: asks the
// main system's virtual-machine holder, so it is false while no machine
// exists (between one run and the next).
class CDebugMode : public IDebugMode {
public:
    explicit CDebugMode(CVM* vm) : m_vm(vm) {}
    ~CDebugMode() override = default;

    bool IsDebugMode() override;

private:
    CVM* m_vm;
};

}  // namespace kolm0
