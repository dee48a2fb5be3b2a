/*
 * Records a reset request once; repeats do nothing while it is pending.
 */
#include "main_system/window/reset.h"

namespace kolm0 {

void CReset::Reset() {
    if (m_mainSystem->IsResetRequested())
        return;
    m_mainSystem->SetResetRequested(true);
    m_resetSeen = true;
}

}  // namespace kolm0
