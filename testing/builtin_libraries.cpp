#include "testing/builtin_libraries.h"

#include <string>

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/sprite_engine_library.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/drawpluginmanager/app.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/script_library/parts_engine_library.h"
#include "script_vm/hll_binder.h"
#include "sound/kiwi_sound_engine.h"

namespace testsupport {

namespace {

// The compiled main EX file the main EX component would read; empty without
// the start-up settings.
std::string MainEXPath(IMainSystem* mainSystem) {
    auto* settings = mainSystem
                         ? static_cast<IKolm0Ini2*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2))
                         : nullptr;
    if (!settings)
        return "";
    filesystem::CFilePath game;
    game.SetBaseFolder();
    game.RemoveLastBackslash();
    game.AddLastBackslash();
    const char* codeName = settings->GetCodeName();
    return game.GetPath() + common::RemoveExtension(codeName ? codeName : "") + ".ex";
}

}  // namespace

CBuiltinLibraries::CBuiltinLibraries() {
    // The main system's creation order: the main EX file before the archives.
    m_created = mainex::Create() && qpkfactory::Create() && surfacefactory::Create() && graph::Create() &&
                decodecg::Create() && drawpluginmanager::Create() && cgmanager::Create();
    hllbinder::RegisterDispatcher("MainEXFile", &mainex::HLLDispatch);
    hllbinder::RegisterDispatcher("QPKFactory", &qpkfactory::HLLDispatch);
    hllbinder::RegisterDispatcher("DrawPluginManager", &drawpluginmanager::HLLDispatch);
    hllbinder::RegisterDispatcher("CGManager", &cgmanager::HLLDispatch);
    // The sprite engine (text style, measuring, pacing; no renderer here).
    m_created = m_created && chipmunk::Create();
    hllbinder::RegisterDispatcher("ChipmunkSpriteEngine", &chipmunk::HLLDispatch);
    // The sound library binds, but no engine is made here (no volume settings, no device): every query
    // answers 0.
    hllbinder::RegisterDispatcher("KiwiSoundEngine", &kiwi::HLLDispatch);
    // The parts engine and its script library, reading the main system's input.
    partsengine::SetHostInput(&m_hostInput);
    m_created = m_created && partsengine::CreateLibrary();
    hllbinder::RegisterDispatcher("PartsEngine", &partsengine::HLLDispatch);
}

CBuiltinLibraries::~CBuiltinLibraries() {
    hllbinder::RegisterDispatcher("PartsEngine", nullptr);
    partsengine::DestroyLibrary();
    partsengine::SetHostInput(nullptr);
    hllbinder::RegisterDispatcher("KiwiSoundEngine", nullptr);
    hllbinder::RegisterDispatcher("ChipmunkSpriteEngine", nullptr);
    chipmunk::Destroy();
    hllbinder::RegisterDispatcher("CGManager", nullptr);
    hllbinder::RegisterDispatcher("DrawPluginManager", nullptr);
    hllbinder::RegisterDispatcher("QPKFactory", nullptr);
    hllbinder::RegisterDispatcher("MainEXFile", nullptr);
    cgmanager::Destroy();
    drawpluginmanager::Destroy();
    decodecg::Destroy();
    graph::Destroy();
    surfacefactory::Destroy();
    qpkfactory::Destroy();
    mainex::Destroy();
    if (m_registeredMainSystem)
        mainsystem::Destroy();
    m_registeredMainSystem = false;
}

bool CBuiltinLibraries::InitGameSystems(IMainSystem* mainSystem) {
    // Components find the main system through the registry, as in the program.
    if (mainsystem::GetMainSystem() == nullptr && mainSystem != nullptr) {
        m_registeredMainSystem = mainsystem::Create() && mainsystem::Register(mainSystem);
    }
    if (!LoadMainEX(mainSystem))
        return false;
    if (!cgmanager::Init())
        return usernotice::ErrorBox("%s", common::SJ("ＣＧマネージャの初期化に失敗しました。").c_str());
    if (!chipmunk::Init())
        return usernotice::ErrorBox("%s", common::SJ("スプライトエンジンの初期化に失敗しました。").c_str());
    if (!partsengine::InitEngine())
        return usernotice::ErrorBox("%s", common::SJ("PartsEngineの初期化に失敗しました。").c_str());
    return true;
}

bool CBuiltinLibraries::LoadMainEX(IMainSystem* mainSystem) {
    const std::string path = MainEXPath(mainSystem);
    // A game folder without a compiled main EX file starts with an empty one.
    if (!path.empty() && !filesystem::FileExists(path))
        return true;
    if (!mainex::LoadMainEX(mainSystem)) {
        return usernotice::ErrorBox(
            "%s",
            common::SJ(
                "外部定義ファイルの解析に失敗しました。\n詳細はIDEに出力します。\nIDEから起動してください。")
                .c_str());
    }
    return true;
}

}  // namespace testsupport
