/*
 * Looks the save folder up afresh on each call, through the main system's settings interface, and
 * gives up at the first null.
 */
#include "parts/sprites/save_folder_name.h"

#include "foundation/app.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/contracts/main_system_interface.h"

namespace partsengine {

std::string CSaveFolderName::GetSaveFolderName() const {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem) {
        return {};
    }
    auto* ini = static_cast<IKolm0Ini2*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2));
    if (!ini) {
        return {};
    }
    const char* folder = ini->GetSaveFolder();
    // Building a std::string from null is undefined, hence the check.
    return folder ? std::string(folder) : std::string();
}

}  // namespace partsengine
