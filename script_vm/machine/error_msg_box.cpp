/*
 * Passes error texts on to the machine, a null text as empty.
 */
#include "script_vm/machine/error_msg_box.h"

#include "script_vm/machine/jaffa_vm.h"

namespace kolm3vm {

bool CErrorMsgBox::Show(const char* text) {
    return m_vm->ShowContinuableError(text ? text : "");
}

}  // namespace kolm3vm
