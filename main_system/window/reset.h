#pragma once

#include "foundation/contracts/main_system_services.h"
#include "main_system/window/main_window_host.h"

namespace kolm0 {

// Return to the title (IReset2): asks the main system to rebuild everything.
class CReset : public IReset2 {
public:
    explicit CReset(IMainWindowHost* mainSystem) : m_mainSystem(mainSystem) {}
    ~CReset() override = default;

    // Nothing while a reset is already requested; otherwise requests one. The
    // pump then answers false, which ends the script's run.
    void Reset() override;
    // True from the first reset of the process on, in every later run too.
    bool IsReset() override { return m_resetSeen; }

private:
    IMainWindowHost* m_mainSystem;
    bool m_resetSeen = false;
};

}  // namespace kolm0
