#pragma once

#include <string>

// Paths a script writes, creates or deletes must stay inside the game folder
// or the save root (the main system's IKolmxPath). Reads stay unconfined.
namespace fileoperation {

// True when the path resolves inside one of the two folders. A refused path
// gives a "[debug]" line naming it; without a main system nothing passes.
bool IsWritableScriptPath(const std::string& path);

}  // namespace fileoperation
