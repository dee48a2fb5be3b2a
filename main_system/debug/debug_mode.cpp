/*
 * Asks the machine holder on each call; no holder means false.
 */
#include "main_system/debug/debug_mode.h"

#include "main_system/startup/vm.h"

namespace kolm0 {

bool CDebugMode::IsDebugMode() {
    return m_vm && m_vm->IsDebugMode();
}

}  // namespace kolm0
