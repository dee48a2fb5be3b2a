/*
 * Asks the main system's path service for the game folder and the save root, afresh at each call,
 * and tests whether a path lies inside one of them.
 */
#include "system_libraries/save_paths.h"

#include "foundation/app.h"
#include "foundation/files/file_functions.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/contracts/main_system_interface.h"

namespace savedata {

namespace {

IKolmxPath* PathService() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    return mainSystem ? static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath))
                      : nullptr;
}

}  // namespace

std::string GetGameFolder() {
    IKolmxPath* path = PathService();
    const char* folder = path ? path->GetGamePath() : nullptr;
    // A null folder becomes an empty text here, since a std::string must not be built from a null
    // pointer.
    return folder ? folder : "";
}

std::string GetSaveRoot() {
    IKolmxPath* path = PathService();
    const char* folder = path ? path->GetSavePath() : nullptr;
    return folder ? folder : "";
}

bool IsWritablePath(const std::string& path) {
    return !path.empty() && filesystem::IsInsideFolders(path, {GetGameFolder(), GetSaveRoot()});
}

}  // namespace savedata
