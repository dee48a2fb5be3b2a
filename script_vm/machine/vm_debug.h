#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CJaffaVMDebug;

// IVMDebug over the machine's run state and stepping flags.
class CVMDebug : public IVMDebug {
public:
    explicit CVMDebug(CJaffaVMDebug* owner) : m_owner(owner) {}
    ~CVMDebug() override = default;

    int GetIP() override;
    bool Break() override;
    void StepIn() override;
    void StepOver() override;

private:
    CJaffaVMDebug* m_owner;
};

}  // namespace kolm3vm
