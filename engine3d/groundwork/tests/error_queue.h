#pragma once

// The engine's error report as the tests read it.
#include <string>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "foundation/threads/critical_section.h"

namespace scenetest {

// The errors reported since the last call, taken off the queue.
inline std::vector<std::string> TakeErrors() {
    thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
    std::vector<std::string> errors = sealengine::g_errorQueue;
    sealengine::g_errorQueue.clear();
    return errors;
}

}  // namespace scenetest
