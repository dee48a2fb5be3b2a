/*
 * Connects the sprite renderer to the graphics engine's frame: Register takes the engine and joins
 * its plug-ins, Draw passes the call on to the renderer, and ReleaseResources leaves the frame and
 * gives the engine back.
 */
#include "graphics/chipmunk/dx_plugin.h"

#include "foundation/app.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "graphics/chipmunk/scene_renderer_d3d9.h"
#include "graphics/chipmunk/trel_engine.h"

namespace chipmunk {

CDXPlugin::~CDXPlugin() {
    ReleaseResources();
}

int CDXPlugin::Release() {
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

bool CDXPlugin::Register() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (mainSystem == nullptr)
        return false;
    // The main system hands the engine out with a reference for us.
    auto* engine = static_cast<IGraphEngine*>(mainSystem->QueryInterface(graphengine::kIID_IGraphEngine));
    if (engine == nullptr)
        return false;
    if (m_graphEngine != nullptr)
        m_graphEngine->Release();
    m_graphEngine = engine;
    // The device comes first, and the && keeps the plug-in out of the frame when it cannot be
    // made.
    return m_graphEngine->CreateDevice() && m_graphEngine->AddPlugin(this);
}

bool CDXPlugin::Draw() {
    CSceneRendererD3D9* renderer = m_engine ? m_engine->m_renderer : nullptr;
    // Without a renderer there is nothing to draw, which counts as success.
    if (renderer == nullptr)
        return true;
    if (!renderer->Draw(m_graphEngine))
        return usernotice::ErrorBox("%s", common::SJ("Direct3Dビューの描画に失敗しました").c_str());
    return true;
}

void CDXPlugin::ReleaseResources() {
    if (m_engine != nullptr && m_engine->m_renderer != nullptr)
        m_engine->m_renderer->ReleaseResources();
    if (m_graphEngine != nullptr) {
        IGraphEngine* engine = m_graphEngine;
        // The field is cleared before the calls out, so a repeated or nested call finds null and
        // cannot release the engine twice.
        m_graphEngine = nullptr;
        engine->RemovePlugin(this);
        engine->Release();
    }
}

}  // namespace chipmunk
