#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine3d/scene/particles/sound_manager.h"
#include "engine3d/scene/seal_engine.h"
#include "foundation/worker_thread_manager.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "system_libraries/marmot/marmot_model.h"

class IComponentSupplier;
class IDebugMode;
class IMarmotModelEngine;

namespace sealengine {

class CInstance;
class CResourceManager;
class CShaderManager;

// One 3D layer: the engine of one scene, drawn at the place of the sprite it
// is bound to. Reference-counted; the module's table holds one reference and
// the sprite engine's record another while it is bound.
class CPlugin : public IDrawD3DPlugin {
public:
    CPlugin(thread::CWorkerThreadManager* workers, CShaderManager* shaders, CSoundManager* sounds);

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    // Builds the view when the scene is shown.
    bool Prepare() override;
    bool Draw() override;

    CSealEngine& GetEngine() { return m_engine; }
    int GetSpriteNumber() const { return m_spriteNumber; }
    void SetSpriteNumber(int number) { m_spriteNumber = number; }

protected:
    ~CPlugin() override = default;

private:
    int m_refCount = 1;
    int m_spriteNumber = -1;
    thread::CWorkerThreadManager* m_workers;
    CShaderManager* m_shaders;
    CSealEngine m_engine;
};

// The 3D component: a table of numbered plug-ins and the services they share
// (resource manager, worker thread, shader manager, the registration with the
// model-update service and the sprite engine's draw-plug-in manager), made on
// the first plug-in and kept to the end. The graph engine lists it among its
// plug-ins so that it hears when every device object must go. Window thread.
class CSealEngineModule : public IDXPlugin, public IMarmotModel {
public:
    // The supplier is borrowed; a reference is taken.
    explicit CSealEngineModule(IComponentSupplier* supplier);
    ~CSealEngineModule() override;
    CSealEngineModule(const CSealEngineModule&) = delete;
    CSealEngineModule& operator=(const CSealEngineModule&) = delete;

    // The new plug-in's number, -1 on any failure (the table is then unchanged).
    int CreatePlugin();
    // False for a number outside the table; true for an empty slot.
    bool ReleasePlugin(int n);
    bool BindPlugin(int n, int spriteNumber);
    // Takes the plug-in from its sprite; it keeps its sprite number.
    bool UnbindPlugin(int n);
    bool SetRenderMode(int n, int mode);
    bool BindAllPlugins();
    bool UnbindAllPlugins();
    bool IsDebugMode();

    // Null for an invalid number or an empty slot.
    CPlugin* GetPlugin(int n) const;
    int GetPluginCount() const { return static_cast<int>(m_plugins.size()); }
    // Instance j of plug-in n's scene; null when either number is out of range.
    CInstance* GetInstance(int n, int j) const;
    CSoundManager& GetSoundManager() { return m_sounds; }
    CResourceManager* GetResourceManager() const { return m_resources.get(); }
    CShaderManager* GetShaderManager() const { return m_shaders.get(); }

    // IDXPlugin: the graph engine holds no reference.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Build() override { return true; }
    bool Draw() override { return true; }
    void ReleaseResources() override;
    bool NeedsDevice() override { return false; }

    // Every scene in table order by one model step; false at the first
    // failure. The caches are pruned after a full round.
    bool UpdateModels() override;

private:
    bool InitResources();
    bool ValidNumber(int n) const { return n >= 0 && n < static_cast<int>(m_plugins.size()); }
    void Shutdown();

    IComponentSupplier* m_supplier;
    IGraphEngine* m_graph = nullptr;
    IDebugMode* m_debugMode = nullptr;
    std::unique_ptr<CResourceManager> m_resources;
    thread::CWorkerThreadManager m_workers;
    bool m_workersStarted = false;
    std::unique_ptr<CShaderManager> m_shaders;
    IMarmotModelEngine* m_modelService = nullptr;
    IDrawD3DPluginManager* m_drawManager = nullptr;
    CSoundManager m_sounds;
    std::vector<CPlugin*> m_plugins;
};

}  // namespace sealengine

namespace sealengine {

// The program's one module. Create replaces an existing one; it takes the
// main system's timer for the effect sounds. Always true.
bool Create(IComponentSupplier* supplier);
void Destroy();
// Null while none exists.
CSealEngineModule* GetModule();

}  // namespace sealengine
