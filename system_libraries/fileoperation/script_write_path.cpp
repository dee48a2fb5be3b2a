/*
 * Decides whether a script may change a path, asking the main system for the game and save folders
 * afresh on each call. Both stay empty when it or its path interface is absent.
 */
#include "system_libraries/fileoperation/script_write_path.h"

#include "foundation/app.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/contracts/main_system_interface.h"

namespace fileoperation {

bool IsWritableScriptPath(const std::string& path) {
    std::string game;
    std::string save;
    if (IMainSystem* mainSystem = mainsystem::GetMainSystem()) {
        if (auto* folders =
                static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath))) {
            // A null folder becomes an empty text, since a std::string must not be built from
            // null.
            game = folders->GetGamePath() ? folders->GetGamePath() : "";
            save = folders->GetSavePath() ? folders->GetSavePath() : "";
        }
    }
    if (!path.empty() && filesystem::IsInsideFolders(path, {game, save}))
        return true;
    common::DebugPrintf("refused a script path outside the game and save folders: %s", path.c_str());
    return false;
}

}  // namespace fileoperation
