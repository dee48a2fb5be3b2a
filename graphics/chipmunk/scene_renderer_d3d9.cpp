/*
 * Prepares and draws one frame of the sprite scenes, in the order Init, then Build and Draw for
 * each frame. Build fills the current list, and the second one only while a transition runs; Draw
 * then either renders the current list straight to the target or passes both through the
 * transition. The built flag links the two steps.
 */
#include "graphics/chipmunk/scene_renderer_d3d9.h"

#include <new>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/dx_transition.h"

namespace chipmunk {

CSceneRendererD3D9::~CSceneRendererD3D9() {
    // Both lists point at the texture factory, a member destroyed before them, so they are emptied
    // while it still exists.
    ReleaseResources();
}

void CSceneRendererD3D9::ReleaseResources() {
    m_currentList.Clear();
    m_secondList.Clear();
    if (m_transition != nullptr)
        m_transition->Release();
    m_transition = nullptr;
    m_built = false;
}

bool CSceneRendererD3D9::Init() {
    ReleaseResources();
    m_transition = new (std::nothrow) viewtrans::CDXTransition();
    return m_transition != nullptr;
}

void CSceneRendererD3D9::RemovePluginEverywhere(IDrawD3DPlugin* plugin) {
    m_currentList.RemovePluginEverywhere(plugin);
    m_secondList.RemovePluginEverywhere(plugin);
}

bool CSceneRendererD3D9::Build(IGraphEngine* engine, int offsetX, int offsetY, int viewWidth, int viewHeight,
                               const CSpriteList& current, const CSpriteList& second) {
    // Dropped first, so a failed build makes Draw clear to a transparent frame, not show
    // half-prepared lists.
    m_built = false;
    if (m_transition == nullptr)
        return true;
    m_currentList.SetView(offsetX, offsetY, viewWidth, viewHeight);
    if (m_transition->IsRunning()) {
        m_secondList.SetView(offsetX, offsetY, viewWidth, viewHeight);
        if (!m_currentList.Build(engine, current) || !m_secondList.Build(engine, second))
            return false;
    } else {
        if (!m_currentList.Build(engine, current))
            return false;
        m_secondList.Clear();
    }
    m_built = true;
    return true;
}

bool CSceneRendererD3D9::Draw(IGraphEngine* engine) {
    if (m_transition == nullptr)
        return true;
    if (!m_built) {
        // Nothing built yet since entering the mode: a transparent frame.
        engine->ClearTargetAndDepth(0x00000000u, 1.0f);
        return true;
    }
    if (m_transition->IsRunning()) {
        // The second list is the old screen, the current one the new; the first failing step skips
        // the rest.
        return m_transition->BeginOldScreen(engine) && m_secondList.Draw(engine) &&
               m_transition->EndOldScreen() && m_transition->BeginNewScreen(engine) &&
               m_currentList.Draw(engine) && m_transition->EndNewScreen() && m_transition->Draw(engine);
    }
    engine->ClearTargetAndDepth(0xFF000000u, 1.0f);
    return m_currentList.Draw(engine);
}

}  // namespace chipmunk
