/*
 * Fetches the save root from the main system's path interface on each call, with an empty string
 * as the answer when any step yields null.
 */
#include "parts/sprites/save_root.h"

#include "foundation/app.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/contracts/main_system_interface.h"

namespace partsengine {

std::string CSaveRoot::GetSaveRootFolder() const {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem) {
        return {};
    }
    auto* path = static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath));
    if (!path) {
        return {};
    }
    const char* folder = path->GetSavePath();
    // A null path must not reach the std::string constructor.
    return folder ? std::string(folder) : std::string();
}

}  // namespace partsengine
