#pragma once

#include <string>

class IQPKFactory;

namespace partsengine {

// What the Flat and activity engines take from the main system at start-up.
struct CGameArchiveSetup {
    IQPKFactory* m_factory = nullptr;  // one reference for the caller
    bool m_development = false;
    std::string m_folder;  // the game folder's loose-file folder
};

// Takes the archive factory (a reference added), the development flag and
// the code name; mounts "<code name without extension><suffix>" in the slot
// when the game folder holds it. The loose folder is the game folder plus
// `subFolder`. False when the main system, the archive factory or the
// start-up settings are missing (a factory already taken stays in `setup`).
bool SetUpGameArchive(int slot, const char* suffix, const char* subFolder, CGameArchiveSetup& setup);

}  // namespace partsengine
