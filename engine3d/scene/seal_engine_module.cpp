/*
 * Owns the services that all 3D plug-ins share (graph engine, resources, worker threads, shaders,
 * sound channels) and a table of plug-ins addressed by slot number. CreatePlugin sets up each
 * service at first need and then initialises an engine on top of them; the other calls look a
 * plug-in up by number and forward to its engine or to the sprite side's draw manager. The
 * plug-ins hold plain pointers to the shared services, so Shutdown removes the plug-ins first and
 * the services after them. Create and Destroy manage the single global module.
 */
#include "engine3d/scene/seal_engine_module.h"

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/drawing/shader_manager.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/graph_interface.h"
#include "graphics/surface_factory.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "system_libraries/marmot/marmot_model_engine_interface.h"

namespace sealengine {

namespace {

bool Report(const char* utf8) {
    return ReportEngineError("%s", common::SJ(utf8).c_str());
}

}  // namespace

CPlugin::CPlugin(thread::CWorkerThreadManager* workers, CShaderManager* shaders, CSoundManager* sounds)
    : m_workers(workers), m_shaders(shaders), m_engine(workers, sounds) {}

int CPlugin::Release() {
    // The count is copied to a local because no member may be read once the object has deleted
    // itself.
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

bool CPlugin::Prepare() {
    // A scene that is not shown reports success without building, so it does not fail the frame.
    if (m_engine.GetModel().m_renderMode > 0)
        return m_engine.BuildView();
    return true;
}

bool CPlugin::Draw() {
    return m_engine.DrawView();
}

CSealEngineModule::CSealEngineModule(IComponentSupplier* supplier) : m_supplier(supplier) {
    if (m_supplier)
        m_supplier->AddRef();
}

CSealEngineModule::~CSealEngineModule() {
    // The supplier is released last, after Shutdown has let go of the services that came from it.
    Shutdown();
    if (m_supplier)
        m_supplier->Release();
}

bool CSealEngineModule::IsDebugMode() {
    IMainSystem* system = m_supplier ? m_supplier->GetMainSystem() : nullptr;
    auto* debug =
        system ? static_cast<IDebugMode*>(system->QueryInterface(mainsystem::kIID_IDebugMode)) : nullptr;
    // Without a supplier, a main system or the debug interface the answer is false.
    return debug && debug->IsDebugMode();
}

bool CSealEngineModule::InitResources() {
    if (m_resources)
        return true;
    // The supplier is not checked here: CreatePlugin, the caller, has already turned down a null
    // one.
    IMainSystem* system = m_supplier->GetMainSystem();
    if (!system)
        return false;
    m_debugMode = static_cast<IDebugMode*>(system->QueryInterface(mainsystem::kIID_IDebugMode));
    auto* paths = static_cast<IKolmxPath*>(system->QueryInterface(mainsystem::kIID_IKolmxPath));
    // Checked before the factory and decoder are fetched, so the early returns up to here have no
    // reference to give back.
    if (!paths)
        return false;
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    if (!factory)
        return false;
    auto* decoder = static_cast<IDecodeCG*>(m_supplier->GetComponent(kolm0::kIID_IDecodeCG1));
    auto* graph = static_cast<IGraph*>(m_supplier->GetComponent(kolm0::kIID_IGraph));
    // Only its presence is tested, so that resources are not built without it; CreatePlugin
    // fetches the service again and registers with it.
    void* modelService = m_supplier->GetComponent(kolm0::kIID_IMarmotModelEngine);
    if (!decoder || !graph || !modelService) {
        // The decoder row came with a reference that nobody takes over now.
        if (decoder)
            decoder->Release();
        factory->Release();
        return false;
    }
    // The manager takes over the decoder's reference and adds its own on the factory.
    m_resources = std::make_unique<CResourceManager>(graph, decoder, factory, m_debugMode);
    // Gives back the reference from GetSurfaceFactory; the manager's own one keeps the factory
    // alive.
    factory->Release();
    const char* folder = paths->GetGamePath();
    if (!m_resources->OpenArchive(folder ? folder : "")) {
        // Must be dropped on failure: the check at the top takes an existing manager for a
        // finished one, and the next call would go on without an archive.
        m_resources.reset();
        return false;
    }
    return true;
}

int CSealEngineModule::CreatePlugin() {
    if (!m_supplier)
        return -1;
    // Every service below is made once and kept for later plug-ins, and a step whose member is
    // already set is skipped. The order matters: the shader manager needs the graph engine, and a
    // plug-in's Init needs all the shared parts. Any failure returns -1.
    if (!m_graph) {
        IMainSystem* system = m_supplier->GetMainSystem();
        // The main system hands it out with a reference for us.
        m_graph = system ? static_cast<IGraphEngine*>(system->QueryInterface(mainsystem::kIID_IGraphEngine))
                         : nullptr;
        if (!m_graph)
            return -1;
    }
    if (!InitResources())
        return -1;
    if (!m_workersStarted) {
        if (!m_workers.Start())
            return -1;
        m_workersStarted = true;
    }
    if (!m_shaders) {
        IMainSystem* system = m_supplier->GetMainSystem();
        auto* paths =
            system ? static_cast<IKolmxPath*>(system->QueryInterface(mainsystem::kIID_IKolmxPath)) : nullptr;
        const char* folder = paths ? paths->GetGamePath() : nullptr;
        m_shaders = std::make_unique<CShaderManager>(m_graph, IsDebugMode(), folder ? folder : "");
        // The comma operator reports the error first and then yields -1 as the return value.
        if (!m_shaders->Load())
            return Report("シェーダマネージャの初期化に失敗しました"), -1;
    }
    if (!m_modelService) {
        auto* service =
            static_cast<IMarmotModelEngine*>(m_supplier->GetComponent(kolm0::kIID_IMarmotModelEngine));
        if (!service || !service->Register(this))
            return -1;
        // Stored only after Register succeeded, so Shutdown unregisters the module only where it
        // was registered.
        m_modelService = service;
    }
    if (!m_drawManager) {
        m_drawManager =
            static_cast<IDrawD3DPluginManager*>(m_supplier->GetComponent(kolm0::kIID_IDrawD3DPluginManager));
        if (!m_drawManager)
            return -1;
    }
    // The plug-in gets the addresses of module members, which is why it must be gone before they
    // are.
    auto* plugin = new CPlugin(&m_workers, m_shaders.get(), &m_sounds);
    if (!plugin->GetEngine().Init(m_supplier, m_graph, m_shaders.get(), m_resources.get())) {
        plugin->Release();
        return -1;
    }
    // An emptied slot is reused before the table grows. With slots A, empty, C the new plug-in
    // gets number 1; with no gap in three slots it is appended as number 3. Existing numbers never
    // shift.
    for (std::size_t i = 0; i < m_plugins.size(); ++i) {
        if (!m_plugins[i]) {
            m_plugins[i] = plugin;
            return static_cast<int>(i);
        }
    }
    m_plugins.push_back(plugin);
    return static_cast<int>(m_plugins.size()) - 1;
}

CPlugin* CSealEngineModule::GetPlugin(int n) const {
    // The result is also null for a valid number whose plug-in has been released, so callers have
    // to check it.
    return ValidNumber(n) ? m_plugins[static_cast<std::size_t>(n)] : nullptr;
}

CInstance* CSealEngineModule::GetInstance(int n, int j) const {
    CPlugin* plugin = GetPlugin(n);
    return plugin ? plugin->GetEngine().GetModel().m_instances.GetInstance(j) : nullptr;
}

bool CSealEngineModule::ReleasePlugin(int n) {
    if (!ValidNumber(n))
        return false;
    CPlugin*& slot = m_plugins[static_cast<std::size_t>(n)];
    // Releasing an already empty slot succeeds; only a number outside the table gives false.
    if (!slot)
        return true;
    if (m_drawManager) {
        // The draw manager has to forget the plug-in, both under its sprite and by its pointer,
        // before Release may delete it.
        m_drawManager->RemovePlugin(slot->GetSpriteNumber());
        m_drawManager->RemovePluginEverywhere(slot);
    }
    slot->Release();
    // The slot is emptied but not erased, which keeps the numbers of the later plug-ins valid.
    slot = nullptr;
    return true;
}

bool CSealEngineModule::BindPlugin(int n, int spriteNumber) {
    CPlugin* plugin = GetPlugin(n);
    if (!plugin)
        return false;
    if (m_drawManager) {
        // The old sprite must be detached before its number is overwritten below. Moving from
        // sprite 7 to 9 removes the plug-in from 7, sets it on 9 and then stores 9.
        m_drawManager->RemovePlugin(plugin->GetSpriteNumber());
        m_drawManager->SetPlugin(spriteNumber, plugin);
    }
    plugin->SetSpriteNumber(spriteNumber);
    return true;
}

bool CSealEngineModule::UnbindPlugin(int n) {
    CPlugin* plugin = GetPlugin(n);
    if (!plugin)
        return false;
    // The plug-in keeps its sprite number, so a later BindAllPlugins attaches it to the same
    // sprite again.
    if (m_drawManager)
        m_drawManager->RemovePlugin(plugin->GetSpriteNumber());
    return true;
}

bool CSealEngineModule::SetRenderMode(int n, int mode) {
    CPlugin* plugin = GetPlugin(n);
    if (!plugin)
        return false;
    CSealEngine& engine = plugin->GetEngine();
    // Read before the engine overwrites it, as it decides below whether the sprites need binding.
    const int oldMode = engine.GetModel().m_renderMode;
    if (mode <= 0) {
        engine.SetRenderMode(mode);
        // Hiding one scene detaches every plug-in from its sprite, not just number n. Likewise,
        // going from 0 or less to above 0 binds them all again, while a change from 1 to 2 leaves
        // the bindings alone.
        UnbindAllPlugins();
    } else if (m_graph && m_graph->CreateDevice()) {
        m_graph->AddPlugin(this);
        engine.SetRenderMode(mode);
        if (oldMode <= 0)
            BindAllPlugins();
    } else {
        Report("描画モードの切り替えに失敗しました");
    }
    return true;
}

bool CSealEngineModule::BindAllPlugins() {
    if (!m_drawManager)
        return true;
    for (CPlugin* plugin : m_plugins) {
        if (plugin)
            m_drawManager->SetPlugin(plugin->GetSpriteNumber(), plugin);
    }
    return true;
}

bool CSealEngineModule::UnbindAllPlugins() {
    if (!m_drawManager)
        return true;
    for (CPlugin* plugin : m_plugins) {
        if (plugin)
            m_drawManager->RemovePlugin(plugin->GetSpriteNumber());
    }
    return true;
}

bool CSealEngineModule::UpdateModels() {
    for (CPlugin* plugin : m_plugins) {
        // The first failing model ends the update: later plug-ins are not stepped and the caches
        // are not pruned in this call.
        if (plugin && !plugin->GetEngine().BuildModel())
            return false;
    }
    if (m_resources) {
        // Pruned once per update, after all the scenes have moved, because the caches are shared
        // by all plug-ins.
        m_resources->GetModelCache().Prune();
        m_resources->GetSurfaceCache().Prune();
    }
    return true;
}

void CSealEngineModule::ReleaseResources() {
    for (CPlugin* plugin : m_plugins) {
        // Each engine took its own reference in Init and gives it back here; the module's own
        // follows below. With m_graph null, SetRenderMode above 0 reports an error until
        // CreatePlugin fetches the graph engine again.
        if (plugin)
            plugin->GetEngine().ReleaseGraphEngine();
    }
    if (m_graph) {
        m_graph->Release();
        m_graph = nullptr;
    }
}

void CSealEngineModule::Shutdown() {
    // The plug-ins go while the worker still runs: releasing a scene's
    // collision models posts ground rebuilds that its engine waits for, and a
    // stopped worker would never run them.
    // Each plug-in leaves its sprite and every record of the sprite engine
    // before it goes, so that nothing there outlives the module's services.
    for (CPlugin*& plugin : m_plugins) {
        if (!plugin)
            continue;
        if (m_drawManager) {
            m_drawManager->RemovePlugin(plugin->GetSpriteNumber());
            m_drawManager->RemovePluginEverywhere(plugin);
        }
        plugin->Release();
        plugin = nullptr;
    }
    m_plugins.clear();
    m_workers.Shutdown();
    // Cleared so that a later CreatePlugin starts the threads again. The other members are reset
    // for the same reason, which also makes a second Shutdown harmless, as when the destructor
    // calls it again.
    m_workersStarted = false;
    if (m_modelService) {
        m_modelService->Unregister(this);
        m_modelService = nullptr;
    }
    if (m_drawManager) {
        m_drawManager->Release();
        m_drawManager = nullptr;
    }
    // Possible only now: the engines kept plain pointers to the shader and resource managers, and
    // the loop above has released the plug-ins.
    m_shaders.reset();
    m_resources.reset();
    if (m_graph) {
        // The graph engine holds no reference on its plug-ins: it must not
        // call a module that is gone.
        m_graph->RemovePlugin(this);
        m_graph->Release();
        m_graph = nullptr;
    }
}

}  // namespace sealengine

namespace sealengine {

namespace {
CSealEngineModule* g_module = nullptr;
}  // namespace

bool Create(IComponentSupplier* supplier) {
    // Takes down an earlier module first, so there is at most one at a time.
    Destroy();
    g_module = new CSealEngineModule(supplier);
    IMainSystem* system = supplier ? supplier->GetMainSystem() : nullptr;
    // Effect sounds depend on this timer: without it CheckRepeat refuses every start. A null
    // supplier still gives a module and true, but its CreatePlugin returns -1.
    if (system)
        g_module->GetSoundManager().SetTimer(
            static_cast<ITimer*>(system->QueryInterface(mainsystem::kIID_ITimer)));
    return true;
}

void Destroy() {
    // The destructor runs Shutdown while g_module is still set, so GetModule keeps returning the
    // module until the deletion is done. Without a module the call does nothing.
    delete g_module;
    g_module = nullptr;
}

CSealEngineModule* GetModule() {
    return g_module;
}

}  // namespace sealengine
