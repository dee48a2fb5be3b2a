#pragma once

// The input service's cursor and joystick wired into the component services
// as the program wires them.
#include "main_system/startup/component_table.h"
#include "system_libraries/ibis_input_engine.h"
#include "system_libraries/joystick.h"

namespace systemlibrariestest {

inline void WireInputService(kolm0::ComponentServices& services) {
    services.getMouseCursor = []() -> kolm0::IWindowMouseCursor* {
        ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
        return engine ? engine->GetMouseCursor() : nullptr;
    };
    services.makeJoystick = []() -> kolm0::IWindowJoystick* { return new ibis::CJoystick(); };
}

}  // namespace systemlibrariestest
