/*
 * Switches the sprite engine between render mode 0 and Direct3D, mode 1, and builds its frames.
 * SetRenderMode creates the plug-in and the renderer that the other functions use, and takes them
 * down again. A transition runs from StartTransition through BuildViewWithProgress, called with
 * the progress so far, to EndTransition. The second scene is a copy of the current one, and its
 * sprite list is handed to the renderer beside the current list. All state lives in the engine,
 * and without an engine the functions do nothing and report failure or mode 0.
 */
#include "graphics/chipmunk/d3d_view.h"

#include <new>

#include "foundation/app.h"
#include "foundation/contracts/dx_option_interface.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "graphics/chipmunk/dx_plugin.h"
#include "graphics/chipmunk/scene_renderer_d3d9.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/view_transition_interface.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "foundation/contracts/main_system_services.h"

namespace chipmunk {

namespace {

// Handed to the engine as a function pointer, so the renderer can be deleted where its full type
// isn't known.
void DeleteRenderer(CSceneRendererD3D9* renderer) {
    delete renderer;
}

// The casts are unchecked. They hold because SetRenderMode stores a CDXPlugin by way of IDXPlugin,
// and the way back must take the same steps. Callers test the pointer for null first.
CDXPlugin* Plugin(CTrelEngine* engine) {
    return static_cast<CDXPlugin*>(static_cast<IDXPlugin*>(engine->m_dxPlugin));
}

void ReleaseDeviceResources(CTrelEngine* engine) {
    // The engine keeps this callback after mode 1 is left, when there is no plug-in any more.
    if (engine->m_dxPlugin != nullptr)
        Plugin(engine)->ReleaseResources();
}

// Leaves mode 1: the plug-in object goes (leaving the frame), then the renderer.
void DropD3D(CTrelEngine* engine) {
    if (engine->m_dxPlugin != nullptr)
        engine->m_dxPlugin->Release();
    engine->m_dxPlugin = nullptr;
    // The renderer is still null when SetRenderMode gives up before making it; delete does nothing
    // then.
    delete engine->m_renderer;
    engine->m_renderer = nullptr;
}

bool BuildFrame(CTrelEngine* engine) {
    engine->m_fps.Tick();
    // In mode 0 there is nothing to build here, so only the frame counter moves and the call
    // succeeds.
    if (engine->m_renderMode != 1)
        return true;
    if (engine->m_renderer == nullptr || engine->m_dxPlugin == nullptr)
        return false;
    // The main window for this id is the full window interface.
    auto* window = static_cast<IMainWindow2*>(engine->m_mainWindow);
    const int width = window ? window->GetWidth() : 0;
    const int height = window ? window->GetHeight() : 0;
    CTrelModel& model = engine->m_model;
    return engine->m_renderer->Build(
        Plugin(engine)->GetGraphEngine(), model.m_drawOffsetX, model.m_drawOffsetY, width, height,
        model.GetCurrentScene().GetSpriteList(), model.GetSecondScene().GetSpriteList());
}

}  // namespace

// Any failure on the way to mode 1 ends in mode 0 with both objects gone, so a caller can simply
// try again. Asking for the mode already set changes nothing.
bool SetRenderMode(int mode) {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr)
        return false;
    if (mode == engine->m_renderMode)
        return true;
    // Checked before anything is taken down, so a call with mode 5 leaves a running mode 1 as it
    // was.
    if (mode != 0 && mode != 1)
        return false;
    if (engine->m_renderMode == 1)
        DropD3D(engine);
    // Set before the new objects are made, so the early returns below leave the engine in mode 0.
    engine->m_renderMode = 0;
    if (mode == 0)
        return true;

    auto* plugin = new (std::nothrow) CDXPlugin(engine);
    if (plugin == nullptr)
        return false;
    // Stored before Register so that DropD3D can release it if registering fails.
    engine->m_dxPlugin = static_cast<IDXPlugin*>(plugin);
    engine->m_releaseDeviceResources = ReleaseDeviceResources;
    engine->m_rendererDeleter = DeleteRenderer;
    if (!plugin->Register()) {
        DropD3D(engine);
        return false;
    }
    engine->m_renderer = new (std::nothrow) CSceneRendererD3D9();
    if (engine->m_renderer == nullptr || !engine->m_renderer->Init()) {
        DropD3D(engine);
        return false;
    }
    // Set last, once plug-in and renderer are both ready, because BuildFrame goes by the mode.
    engine->m_renderMode = 1;
    return true;
}

int GetRenderMode() {
    CTrelEngine* engine = GetEngine();
    return engine ? engine->m_renderMode : 0;
}

bool BuildView() {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr)
        return false;
    // The user is told only of a failed build, not of a missing engine. The message is passed as
    // an argument to "%s", so a percent sign in it isn't read as a format.
    if (!BuildFrame(engine))
        return usernotice::ErrorBox("%s", common::SJ("Direct3Dビューの構築に失敗しました").c_str());
    return true;
}

bool BuildViewWithProgress(float progress) {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr || !BuildFrame(engine))
        return false;
    // Progress has no meaning in mode 0, so it is ignored. In mode 1 the successful BuildFrame has
    // already shown that the renderer exists.
    if (engine->m_renderMode != 1)
        return true;
    IViewTransitionD3D9* transition = engine->m_renderer->GetTransition();
    if (transition == nullptr)
        return false;
    transition->SetProgress(progress);
    return true;
}

bool StartTransition(int number) {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr || engine->m_renderer == nullptr || engine->m_dxPlugin == nullptr)
        return false;
    IViewTransitionD3D9* transition = engine->m_renderer->GetTransition();
    if (transition == nullptr)
        return false;
    // Stays 0 when the main system or its option object is missing.
    int antiAliasing = 0;
    if (IMainSystem* mainSystem = mainsystem::GetMainSystem())
        if (auto* option = static_cast<IDXOption*>(mainSystem->QueryInterface(mainsystem::kIID_IDXOption)))
            option->GetOption(0, antiAliasing);
    auto* window = static_cast<IMainWindow2*>(engine->m_mainWindow);
    const int width = window ? window->GetWidth() : 0;
    const int height = window ? window->GetHeight() : 0;
    // Prepare gets the device, size and anti-aliasing first; if it fails, Start isn't called. A
    // negative number becomes a large unsigned one through the cast.
    return transition->Prepare(Plugin(engine)->GetGraphEngine(), width, height, antiAliasing) &&
           transition->Start(static_cast<unsigned>(number));
}

bool EndTransition() {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr || engine->m_renderer == nullptr)
        return false;
    IViewTransitionD3D9* transition = engine->m_renderer->GetTransition();
    return transition != nullptr && transition->End();
}

void SetSecondSceneEnabled(bool on) {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr)
        return;
    // The list is emptied once, on the change from on to off. BuildFrame passes the second list on
    // without looking at the flag, so sprites left in it would still reach the renderer.
    if (on != engine->m_secondSceneEnabled && !on)
        engine->m_model.GetSecondScene().GetSpriteList().Clear();
    engine->m_secondSceneEnabled = on;
}

bool CopyToSecondScene() {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr)
        return false;
    // A disabled second scene counts as success, so callers needn't ask first.
    if (!engine->m_secondSceneEnabled)
        return true;
    // Emptied first so that nothing from an earlier copy remains; if the copy fails, the earlier
    // contents are gone.
    engine->m_model.GetSecondScene().GetSpriteList().Clear();
    return engine->m_model.CopyCurrentToSecond();
}

}  // namespace chipmunk
