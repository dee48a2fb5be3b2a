#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CJaffaVM;

// Continuable errors of engines, shown by the virtual machine.
class CErrorMsgBox : public IErrorMsgBox {
public:
    explicit CErrorMsgBox(CJaffaVM* vm) : m_vm(vm) {}
    ~CErrorMsgBox() override = default;
    bool Show(const char* text) override;

private:
    CJaffaVM* m_vm;
};

}  // namespace kolm3vm
