/*
 * Without a holder the answer is false; nothing is cached.
 */
#include "main_system/debug_mode.h"

#include "main_system/vm.h"

namespace kolm0 {

bool CDebugMode::IsDebugMode() {
    return m_vm && m_vm->IsDebugMode();
}

}  // namespace kolm0
