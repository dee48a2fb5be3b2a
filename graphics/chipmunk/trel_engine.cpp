/*
 * Builds and tears down the sprite engine and what it owns. Teardown has two stages: the finalizer
 * can drop the device side early while the engine lives on, and the destructor releases everything
 * else. The two share the finalizer's engine pointer, which either stage clears so that a later
 * finalizer call touches nothing.
 */
#include "graphics/chipmunk/trel_engine.h"

#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/draw_d3d_plugin_manager.h"
#include "graphics/chipmunk/get_surface.h"
#include "graphics/drawpluginmanager/draw_plugin_manager_interface.h"
#include "graphics/encode_cg_interface.h"
#include "graphics/graph_interface.h"

namespace chipmunk {

namespace {

// The records stay in their lists; only their hold on a draw plug-in ends.
void DropDrawPlugins(CSpriteList& list) {
    for (const auto& [number, sprite] : list.GetMap())
        if (sprite != nullptr)
            sprite->SetDrawPlugin(nullptr);
}

}  // namespace

int CFinalizer::Release() {
    if (m_engine != nullptr) {
        if (m_engine->m_releaseDeviceResources != nullptr)
            m_engine->m_releaseDeviceResources(m_engine);
        DropDrawPlugins(m_engine->m_model.GetCurrentScene().GetSpriteList());
        DropDrawPlugins(m_engine->m_model.GetSecondScene().GetSpriteList());
        // A second call finds null and just answers 0.
        m_engine = nullptr;
    }
    return 0;
}

CTrelEngine::CTrelEngine() : m_finalizer(this) {
    m_drawD3DPluginManager = new CDrawD3DPluginManager(this);
}

CTrelEngine::~CTrelEngine() {
    // The main system may still hold the finalizer; it must not reach back.
    m_finalizer.Forget();
    if (m_getSurface != nullptr) {
        // Another holder may keep this object alive past the release, so it is detached from the
        // engine first.
        m_getSurface->Detach();
        m_getSurface->Release();
        m_getSurface = nullptr;
    }
    if (m_drawPluginManager != nullptr) {
        m_drawPluginManager->Release();
        m_drawPluginManager = nullptr;
    }
    if (m_dxPlugin != nullptr) {
        m_dxPlugin->Release();
        m_dxPlugin = nullptr;
    }
    if (m_renderer != nullptr && m_rendererDeleter != nullptr)
        m_rendererDeleter(m_renderer);
    m_renderer = nullptr;
    // Cleared by hand because the model's own destructor runs only after this body, when the graph
    // and surface factory have already been released.
    m_model.GetCurrentScene().GetSpriteList().Clear();
    m_model.GetSecondScene().GetSpriteList().Clear();
    // Handed out by reference but owned here: its Release never deletes.
    delete static_cast<CDrawD3DPluginManager*>(m_drawD3DPluginManager);
    m_drawD3DPluginManager = nullptr;
    m_dashCreater.Reset();
    m_textSpriteManager.Clear();
    m_textSpriteManager.Creater().Reset();
    // The shared services go last, after the sprites and text creators above have been emptied.
    if (m_encoder != nullptr)
        m_encoder->Release();
    if (m_graph != nullptr)
        m_graph->Release();
    if (m_surfaceFactory != nullptr)
        m_surfaceFactory->Release();
    m_encoder = nullptr;
    m_graph = nullptr;
    m_surfaceFactory = nullptr;
}

}  // namespace chipmunk
