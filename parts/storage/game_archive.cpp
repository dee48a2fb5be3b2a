/*
 * Collects start-up services from the main system through QueryInterface and fills the caller's
 * setup step by step, so a false return can leave it partly filled. The archive factory and the
 * settings are required, while debug mode and the archive itself are optional. One base folder
 * serves both the archive check and the loose folder path.
 */
#include "parts/storage/game_archive.h"

#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace partsengine {

bool SetUpGameArchive(int slot, const char* suffix, const char* subFolder, CGameArchiveSetup& setup) {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    auto* factory = static_cast<IQPKFactory*>(mainSystem->QueryInterface(qpkfactory::kIID_IQPKFactory));
    if (!factory)
        return false;
    // Taken and stored before the settings check, so the caller owes a Release even when that
    // check fails.
    factory->AddRef();
    setup.m_factory = factory;
    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(mainsystem::kIID_IDebugMode));
    setup.m_development = debugMode != nullptr && debugMode->IsDebugMode();
    auto* ini = static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2));
    if (!ini)
        return false;
    filesystem::CFilePath base;
    base.SetBaseFolder();
    base.AddLastBackslash();
    const char* codeName = ini->GetCodeName();
    // The extension goes before the suffix is added; a null code name counts as empty.
    const std::string archiveName = common::RemoveExtension(codeName ? codeName : "") + suffix;
    // A missing archive is no failure: the game may not use it.
    if (filesystem::FileExists(base.GetPath() + archiveName))
        factory->Open(slot, archiveName.c_str());
    setup.m_folder = base.GetPath() + subFolder;
    return true;
}

}  // namespace partsengine
