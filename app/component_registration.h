#pragma once

namespace kolm0 {
class CComponentTable;
}

namespace app {

// Puts every subsystem this program is built with into its step of the
// creation table, with the second-phase calls and saves of those components.
void RegisterComponents(kolm0::CComponentTable& table);

}  // namespace app
