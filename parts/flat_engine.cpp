#include "parts/flat_engine.h"

#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/debug_mode_interface.h"
#include "foundation/file_functions.h"
#include "foundation/file_path.h"
#include "foundation/kolm0_ini_interface.h"
#include "foundation/path_functions.h"
#include "main_system/main_system_interfaces.h"

namespace partsengine {

CFlatEngine::~CFlatEngine() {
    Release();
}

void CFlatEngine::Release() {
    if (m_factory)
        m_factory->Release();
    m_factory = nullptr;
}

bool CFlatEngine::Init() {
    Release();
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    auto* factory = static_cast<IQPKFactory*>(mainSystem->QueryInterface(qpkfactory::kIID_IQPKFactory));
    if (!factory)
        return false;
    factory->AddRef();
    m_factory = factory;
    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(mainsystem::kIID_IDebugMode));
    m_development = debugMode != nullptr && debugMode->IsDebugMode();
    auto* ini = static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2));
    if (!ini)
        return false;
    filesystem::CFilePath base;
    base.SetBaseFolder();
    base.AddLastBackslash();
    const char* codeName = ini->GetCodeName();
    const std::string archiveName = common::RemoveExtension(codeName ? codeName : "") + "Flat.qpk";
    // A missing archive is no failure: the game may have no animations.
    if (filesystem::FileExists(base.GetPath() + archiveName))
        m_factory->Open(kFlatArchiveSlot, archiveName.c_str());
    m_folder = base.GetPath() + "Data\\Flat";
    return true;
}

}  // namespace partsengine
