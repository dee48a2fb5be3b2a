#pragma once

#include "foundation/contracts/main_system_services.h"

namespace kolm0 {

class CMainSystem;

// Return to the title (IReset2): asks the main system to rebuild everything.
class CReset : public IReset2 {
public:
    explicit CReset(CMainSystem* mainSystem) : m_mainSystem(mainSystem) {}
    ~CReset() override = default;

    // Nothing while a reset is already requested; otherwise requests one. The
    // pump then answers false, which ends the script's run.
    void Reset() override;
    // True from the first reset of the process on, in every later run too.
    bool IsReset() override { return m_resetSeen; }

private:
    CMainSystem* m_mainSystem;
    bool m_resetSeen = false;
};

}  // namespace kolm0
