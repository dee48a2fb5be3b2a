#include "app/component_registration.h"

#include <memory>

#include "app/presentation_engine_adapter.h"
#include "app/seal_engine_host.h"
#include "engine3d/library/seal_engine_library.h"
#include "engine3d/scene/seal_engine_module.h"
#include "parts/sprites/3d_plugin_host.h"
#include "parts/part_tree/main_system_input.h"
#include "sound/trel_sound_wave_bank.h"

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/maths/m_rand.h"
#include "main_system/debug/output_log.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/sprite_engine_library.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/drawpluginmanager/app.h"
#include "graphics/drawpluginmanager/draw_plugin_manager_interface.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "main_system/startup/component_table.h"
#include "parts/script_library/parts_engine_library.h"
#include "script_vm/script/hll_binder.h"
#include "sound/kiwi_sound_engine.h"
#include "system_libraries/anteater/anteater_adv_engine.h"
#include "system_libraries/clipboard_library.h"
#include "system_libraries/commonsystemdata/common_system_data.h"
#include "system_libraries/crayfish/crayfish_log_viewer.h"
#include "system_libraries/filedialog/file_dialog_library.h"
#include "system_libraries/fileoperation/file_operation.h"
#include "system_libraries/httpdownloader/http_downloader.h"
#include "system_libraries/ibis_input_engine.h"
#include "system_libraries/inputstring/app.h"
#include "system_libraries/installinfo/install_info.h"
#include "system_libraries/joystick.h"
#include "system_libraries/marmot/marmot_model_engine.h"
#include "system_libraries/math/math_library.h"
#include "system_libraries/msgskip/msg_skip.h"
#include "system_libraries/outputlog/output_log_library.h"
#include "system_libraries/passregister/manager.h"
#include "system_libraries/systemservice/app.h"
#include "system_libraries/textfilewriter/text_file_writer.h"
#include "system_libraries/vsfile/vs_file.h"
#include "tools/log_viewer/log_viewer.h"
#include "tools/script_debugger/plugin.h"
#include "tools/parts_inspector/dp_parts.h"
#include "tools/sound_inspector/dp_sound_system.h"
#include "tools/variable_viewer/app.h"

namespace app {

using kolm0::ComponentContext;
using kolm0::ComponentStep;

namespace {

// The host and the wave bank live as long as the program; the wave bank asks
// the sound engine for its bank on every call.
app::CSealEngineHost& SealEngineHost() {
    static app::CSealEngineHost host;
    return host;
}
kiwi::IWaveBank* SealEngineWaveBank() {
    static kiwi::CTrelSoundWaveBank bank;
    return &bank;
}
// The parts engine's host input, made with the engine and gone with it.
std::unique_ptr<partsengine::CMainSystemInput>& PartsHostInput() {
    static std::unique_ptr<partsengine::CMainSystemInput> input;
    return input;
}

// The draw plug-in manager, the CG manager and the sprite engine. The CG
// manager and the sprite engine take the components they need by id from the
// main system, which answers them from the process registry: each is
// registered there while it exists.
void RegisterSpriteComponents(kolm0::CComponentTable& table) {
    table.Register(
        ComponentStep::DrawPluginManager, "drawpluginmanager",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("DrawPluginManager", &drawpluginmanager::HLLDispatch);
            if (!drawpluginmanager::Create())
                return false;
            mainsystem::Register(drawpluginmanager::kIID_IDrawPluginManager,
                                 static_cast<IDrawPluginManager*>(drawpluginmanager::GetApp()));
            return true;
        },
        [] {
            mainsystem::Register(drawpluginmanager::kIID_IDrawPluginManager, nullptr);
            hllbinder::RegisterDispatcher("DrawPluginManager", nullptr);
            drawpluginmanager::Destroy();
        });
    table.Register(
        ComponentStep::CGManager, "cgmanager",
        [](const ComponentContext&) {
            // The components of the earlier steps, lent by id.
            mainsystem::Register(qpkfactory::kIID_IQPKFactory,
                                 qpkfactory::QueryInterface(qpkfactory::kIID_IQPKFactory));
            IDecodeCG2* decoder = decodecg::GetDecodeCG();
            if (decoder != nullptr)
                decoder->Release();
            mainsystem::Register(decodecg::kIID_IDecodeCG2, decoder);
            mainsystem::Register(graph::kIID_IGraph, graph::GetGraph());
            hllbinder::RegisterDispatcher("CGManager", &cgmanager::HLLDispatch);
            return cgmanager::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("CGManager", nullptr);
            cgmanager::Destroy();
            for (const GUID& id :
                 {qpkfactory::kIID_IQPKFactory, decodecg::kIID_IDecodeCG2, graph::kIID_IGraph})
                mainsystem::Register(id, nullptr);
        });
    table.Register(
        ComponentStep::Chipmunk, "chipmunk",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("ChipmunkSpriteEngine", &chipmunk::HLLDispatch);
            return chipmunk::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("ChipmunkSpriteEngine", nullptr);
            chipmunk::Destroy();
        });
    table.SetSupplierSource(kolm0::SupplierSource::DrawD3DPluginManager, []() -> void* {
        return chipmunk::GetDrawD3DPluginManager(chipmunk::kIID_IDrawD3DPluginManager);
    });
    table.Services().initCGManager = [] { return cgmanager::Init(); };
    table.Services().initChipmunk = [] { return chipmunk::Init(); };
}

}  // namespace

void RegisterComponents(kolm0::CComponentTable& table) {
    // Script libraries bind to their dispatchers by name when the script is
    // loaded; a component's library is there exactly while the component is.
    table.Register(
        ComponentStep::MainEX, "mainex",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("MainEXFile", &mainex::HLLDispatch);
            return mainex::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("MainEXFile", nullptr);
            mainex::Destroy();
        });
    table.Register(
        ComponentStep::QPKFactory, "qpkfactory",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("QPKFactory", &qpkfactory::HLLDispatch);
            return qpkfactory::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("QPKFactory", nullptr);
            qpkfactory::Destroy();
        });
    table.Register(
        ComponentStep::GlobalRand, "globalrand",
        [](const ComponentContext&) { return math::CreateGlobalRand(); }, [] { math::DestroyGlobalRand(); });
    // "Math" works on the generator and "InstallInfo" on no object: bound for
    // the whole program.
    hllbinder::RegisterDispatcher("Math", &math::HLLDispatch);
    hllbinder::RegisterDispatcher("InstallInfo", &installinfo::HLLDispatch);

    table.Register(
        ComponentStep::SurfaceFactory, "surfacefactory",
        [](const ComponentContext&) { return surfacefactory::Create(); }, [] { surfacefactory::Destroy(); });
    table.Register(
        ComponentStep::Graph, "graph", [](const ComponentContext&) { return graph::Create(); },
        [] { graph::Destroy(); });
    table.Register(
        ComponentStep::DecodeCG, "decodecg", [](const ComponentContext&) { return decodecg::Create(); },
        [] { decodecg::Destroy(); });
    table.SetSupplierSource(kolm0::SupplierSource::SurfaceFactory,
                            []() -> void* { return surfacefactory::GetSurfaceFactory(); });
    table.SetSupplierSource(kolm0::SupplierSource::Graph, []() -> void* { return graph::GetGraph(); });
    table.SetSupplierSource(kolm0::SupplierSource::DecodeCG,
                            []() -> void* { return decodecg::GetDecodeCG(); });

    RegisterSpriteComponents(table);

    kolm0::ComponentServices& services = table.Services();
    // The main window makes the graphics engine on first use.
    services.makeGraphEngine = CPresentationEngineAdapter::Maker();
    services.loadMainEX = &mainex::LoadMainEX;
    services.isAllRebuilt = [] { return qpkfactory::IsAllRebuilt(); };

    // ---- Sound engine: the component, its script library and the window's focus.
    table.Register(
        ComponentStep::Kiwi, "kiwi",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("KiwiSoundEngine", &kiwi::HLLDispatch);
            return kiwi::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("KiwiSoundEngine", nullptr);
            kiwi::Destroy();
        });
    services.setWindowActive = [](bool active) { kiwi::SetWindowActive(active); };
    // ---- end of the sound engine block.

    // ---- 3D engine: the module made at its step (before the parts engine,
    // destroyed after it, so that layers release their plug-ins while it
    // exists), the host 3D-layer parts ask, and the effects' wave bank.
    table.Register(
        ComponentStep::SealEngine, "sealengine",
        [](const ComponentContext& context) {
            hllbinder::RegisterDispatcher("SealEngine", &sealengine::HLLDispatch);
            sealengine::Create(context.supplier);
            sealengine::GetModule()->GetSoundManager().SetWaveBank(SealEngineWaveBank());
            partsengine::Set3DPluginHost(&SealEngineHost());
            return true;
        },
        [] {
            partsengine::Set3DPluginHost(nullptr);
            hllbinder::RegisterDispatcher("SealEngine", nullptr);
            sealengine::Destroy();
        });
    // ---- end of the 3D engine block.

    // System libraries: the input engine (bound lazily by its readers) and
    // the clipboard. Their script dispatchers come with the libraries' own
    // operations.
    table.Register(
        ComponentStep::Ibis, "ibis",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("IbisInputEngine", &ibis::HLLDispatch);
            return ibis::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("IbisInputEngine", nullptr);
            ibis::Destroy();
        });
    // ---- SystemService and InputString: the main system's services and text input ----
    table.Register(
        ComponentStep::SystemService, "systemservice",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("SystemService", &systemservice::HLLDispatch);
            return systemservice::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("SystemService", nullptr);
            systemservice::Destroy();
        });
    table.Register(
        ComponentStep::InputString, "inputstring",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("InputString", &inputstring::HLLDispatch);
            return inputstring::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("InputString", nullptr);
            inputstring::Destroy();
        });
    // ---- end of SystemService and InputString.
    // ---- Input service: the window's cursor and joystick ----
    // The window drives the engine's cursor (taken after every creation) and
    // owns the joystick, which survives resets.
    services.getMouseCursor = []() -> kolm0::IWindowMouseCursor* {
        ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
        return engine ? engine->GetMouseCursor() : nullptr;
    };
    services.makeJoystick = []() -> kolm0::IWindowJoystick* { return new ibis::CJoystick(); };
    // ---- end of the input service block.
    table.Register(
        ComponentStep::Clipboard, "clipboard",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("Clipboard", &clipboard::HLLDispatch);
            return clipboard::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("Clipboard", nullptr);
            clipboard::Destroy();
        });
    // ---- Model updates, the adventure stores and the log viewer ----
    // The 3D engine's scenes register their models with the model-update
    // service, which the supplier hands out.
    table.Register(
        ComponentStep::Marmot, "marmot",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("MarmotModelEngine", &marmot::HLLDispatch);
            return marmot::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("MarmotModelEngine", nullptr);
            marmot::Destroy();
        });
    table.SetSupplierSource(kolm0::SupplierSource::MarmotModelEngine,
                            []() -> void* { return static_cast<IMarmotModelEngine*>(marmot::GetEngine()); });
    table.Register(
        ComponentStep::Anteater, "anteater",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("AnteaterADVEngine", &anteater::HLLDispatch);
            return anteater::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("AnteaterADVEngine", nullptr);
            anteater::Destroy();
        });
    // The script debugger's object is made in every run; only debug mode
    // registers it with the debug-tool host.
    table.Register(
        ComponentStep::DebugTools, "dpanalysis",
        [](const ComponentContext& context) { return dpanalysis::Create(context.instance); },
        [] { dpanalysis::Destroy(); });
    // The variable viewer's object, likewise.
    table.Register(
        ComponentStep::DebugTools, "dpvariable",
        [](const ComponentContext& context) { return dpvariable::Create(context.instance); },
        [] { dpvariable::Destroy(); });
    // The log viewer exists in every run, debug mode or not: tab 0 takes the
    // debug output, "OutputLog" makes and writes the others.
    table.Register(
        ComponentStep::DebugTools, "dplogviewer",
        [](const ComponentContext& context) {
            hllbinder::RegisterDispatcher("OutputLog", &outputlog::HLLDispatch);
            return dplogviewer::Create(context.instance);
        },
        [] {
            hllbinder::RegisterDispatcher("OutputLog", nullptr);
            dplogviewer::Destroy();
        });
    // ---- end of model updates, adventure stores and log viewer ----

    // The parts inspector: it only reads the engines, from its own window.
    table.Register(
        ComponentStep::DebugTools, "dpparts",
        [](const ComponentContext& context) { return dpparts::Create(context.instance); },
        [] { dpparts::Destroy(); });

    // The sound inspector: the last tool made, so the first one destroyed.
    table.Register(
        ComponentStep::DebugTools, "dpsound",
        [](const ComponentContext& context) { return dpsound::Create(context.instance); },
        [] { dpsound::Destroy(); });

    // ---- Debug mode ----
    // The profiler hot keys count only while the input engine can be bound.
    // The developer tools by the names the debug-tool host asks for, one line
    // per tool; a name answered by none stops the host's loading there.
    services.findDebugTool = [](const std::string& name) -> IJaffaDebugPlugin* {
        if (name == "DPAnalysis") return dpanalysis::GetPlugin();
        if (name == "DPVariable") return dpvariable::GetPlugin();
        if (name == "DPLogViewer") return dplogviewer::GetPlugin();
        if (name == "DPParts") return dpparts::GetPlugin();
        if (name == "DPSound") return dpsound::GetPlugin();
        return nullptr;
    };
    services.bindInputEngine = [] {
        ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
        return engine && engine->Bind();
    };
    // ---- end of debug mode ----

    // The parts engine and its "PartsEngine" library. The engine reads the
    // cursor, wheel, keys and screen size through the host input it is given
    // here: the main system's, bound anew in every creation round.
    table.Register(
        ComponentStep::PartsEngine, "partsengine",
        [](const ComponentContext&) {
            PartsHostInput() = std::make_unique<partsengine::CMainSystemInput>();
            partsengine::SetHostInput(PartsHostInput().get());
            hllbinder::RegisterDispatcher("PartsEngine", &partsengine::HLLDispatch);
            return partsengine::CreateLibrary();
        },
        [] {
            hllbinder::RegisterDispatcher("PartsEngine", nullptr);
            partsengine::DestroyLibrary();
            partsengine::SetHostInput(nullptr);
            PartsHostInput().reset();
        });
    // The second phase: the engine takes the pixel library the graphics
    // block registered by its id.
    services.initPartsEngine = [] { return partsengine::InitEngine(); };

    // ---- Files and web requests for scripts: HTTPDownloader (a request
    // running at a reset is stopped and waited for), TextFileWriter (a writer
    // left open is deleted at the teardown) and the stateless FileOperation.
    table.Register(
        ComponentStep::HttpDownloader, "httpdownloader",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("HTTPDownloader", &httpdownloader::HLLDispatch);
            return httpdownloader::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("HTTPDownloader", nullptr);
            httpdownloader::Destroy();
        });
    table.Register(
        ComponentStep::TextFileWriter, "textfilewriter",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("TextFileWriter", &textfilewriter::HLLDispatch);
            hllbinder::RegisterDispatcher("FileOperation", &fileoperation::HLLDispatch);
            return true;
        },
        [] {
            hllbinder::RegisterDispatcher("FileOperation", nullptr);
            hllbinder::RegisterDispatcher("TextFileWriter", nullptr);
            textfilewriter::Destroy();
        });
    // ---- end of the files and web requests block.
    // The game's own log window, given the instance handle.
    table.Register(
        ComponentStep::Crayfish, "crayfish",
        [](const ComponentContext& context) {
            hllbinder::RegisterDispatcher("CrayfishLogViewer", &crayfish::HLLDispatch);
            return crayfish::Create(context.instance);
        },
        [] {
            hllbinder::RegisterDispatcher("CrayfishLogViewer", nullptr);
            crayfish::Destroy();
        });
    // The file dialogs keep no state: their library is there from the start.
    hllbinder::RegisterDispatcher("FileDialog", &filedialog::HLLDispatch);
    // ---- Kept data: read messages, pass registers, value files and the
    // common system data. The main system saves CommonSystemData and MsgSkip
    // at every reset and at the end; registers write themselves at each
    // change; a value file left open is written when its object goes.
    table.Register(
        ComponentStep::MsgSkip, "msgskip",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("MsgSkip", &msgskip::HLLDispatch);
            return msgskip::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("MsgSkip", nullptr);
            msgskip::Destroy();
        });
    table.Register(
        ComponentStep::PassRegister, "passregister",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("PassRegister", &passregister::HLLDispatch);
            return passregister::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("PassRegister", nullptr);
            passregister::Destroy();
        });
    table.Register(
        ComponentStep::VSFile, "vsfile",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("VSFile", &vsfile::HLLDispatch);
            return vsfile::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("VSFile", nullptr);
            vsfile::Destroy();
        });
    table.Register(
        ComponentStep::CommonSystemData, "commonsystemdata",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("CommonSystemData", &commonsystemdata::HLLDispatch);
            return commonsystemdata::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("CommonSystemData", nullptr);
            commonsystemdata::Destroy();
        });
    services.initMsgSkip = [](int count, const std::string& path) { return msgskip::Init(count, path); };
    services.saveMsgSkip = [] { msgskip::Save(); };
    services.saveCommonSystemData = [] { commonsystemdata::Save(); };
    // ---- end of the kept data block.

    // The rest of the system libraries and
    // the developer tools join their steps here as they are built.
}

}  // namespace app
