/*
 * Asks the main system for its main window through QueryInterface and copies that window's size
 * out.
 */
#include "parts/screen_size.h"

#include "foundation/app.h"
#include "main_system/main_system_interfaces.h"

namespace partsengine {

bool GetGameScreenSize(int& width, int& height) {
    // Zeroed before the lookups, so both early returns leave 0 x 0.
    width = 0;
    height = 0;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    auto* window = static_cast<IMainWindow2*>(mainSystem->QueryInterface(mainsystem::kIID_MainWindow2));
    if (!window)
        return false;
    width = window->GetWidth();
    height = window->GetHeight();
    return true;
}

}  // namespace partsengine
