#pragma once

#include <string>

namespace savedata {

// The game folder and the save root of the main system (each ending in a
// backslash); empty when the main system or its path service is missing.
std::string GetGameFolder();
std::string GetSaveRoot();
// Whether a script-given path that a library writes lands inside the game
// folder or the save root (filesystem::IsInsideFolders).
bool IsWritablePath(const std::string& path);

}  // namespace savedata
