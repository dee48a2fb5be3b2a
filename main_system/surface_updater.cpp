/*
 * Takes a frame from the request to the screen. Present recovers a lost device, lets Prepare
 * rebuild the presenter when sizes, scaling or filter mode differ, and then has the presenter
 * draw. Screenshots bypass the presenter and have the engine draw into a surface. Two flags steer
 * this: m_failed is set when a build fails and stops further building and drawing, and
 * m_rebuilding makes Present skip frames during a device rebuild. The game size must be set before
 * anything is presented.
 */
#include "main_system/surface_updater.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "main_system/jpeg_saver.h"
#include "main_system/write_bmp.h"

namespace kolm0 {

// m_presenter is declared before m_dxSystem, so it receives the address of a member not yet
// constructed and may store it but not use it. The DX system and the option refer to each other,
// which is why the second link is made in the body.
CSurfaceUpdater::CSurfaceUpdater() : m_presenter(&m_dxSystem), m_option(this) {
    m_dxSystem.SetOption(&m_option);
}

CSurfaceUpdater::~CSurfaceUpdater() {
    ReleaseAll();
}

// The presenter goes first because it holds device objects and a reference of the engine that the
// DX system manages.
void CSurfaceUpdater::ReleaseAll() {
    m_presenter.Release();
    m_dxSystem.Release();
}

void CSurfaceUpdater::SetWindow(platform::WindowHandle window, platform::InstanceHandle instance) {
    m_dxSystem.SetWindow(window, instance);
}

void CSurfaceUpdater::SetGameSize(int width, int height) {
    m_gameWidth = width;
    m_gameHeight = height;
}

void CSurfaceUpdater::SetDisplaySize(int width, int height) {
    m_displayWidth = width;
    m_displayHeight = height;
}

IPresentationEngine* CSurfaceUpdater::GetGraphEngine(platform::InstanceHandle instance) {
    return m_dxSystem.GetGraphEngine(instance, m_gameWidth, m_gameHeight);
}

// Skipped frames return true: during a rebuild, without a game size, or after a failed build.
// False means that device recovery or drawing failed.
bool CSurfaceUpdater::Present(platform::InstanceHandle instance, int filterMode) {
    if (m_rebuilding || m_gameWidth <= 0 || m_gameHeight <= 0)
        return true;
    if (!CheckDevice())
        return false;
    Prepare(instance, filterMode);
    // Peeked after Prepare, since its build may have just made the engine.
    IPresentationEngine* engine = m_dxSystem.Peek();
    if (!m_failed && engine != nullptr && engine->GetEngine()->HasDevice())
        return m_presenter.Draw();
    return true;
}

// The order matters: resources are released, then restored, and the quad's vertices are written
// last, into the restored buffer.
bool CSurfaceUpdater::CheckDevice() {
    IPresentationEngine* engine = m_dxSystem.Peek();
    if (!m_failed && engine != nullptr && engine->IsDeviceLost()) {
        if (!engine->ReleaseDeviceResources() || !engine->RestoreDeviceResources())
            return false;
        if (!m_presenter.RefillVertexBuffer())
            return false;
    }
    return true;
}

bool CSurfaceUpdater::SaveScreenshot(const std::string& path, int type) {
    ISurfaceFactory* factory = m_surfaceFactory ? m_surfaceFactory() : nullptr;
    if (factory == nullptr)
        return false;
    ISurface* surface = factory->CreateColour(m_gameWidth, m_gameHeight, 32);
    // The source handed over a reference, so it is dropped on both the success and the failure
    // path, before the surface is tested.
    factory->Release();
    if (surface == nullptr)
        return false;
    bool ok = true;
    IPresentationEngine* engine = m_dxSystem.Peek();
    if (!m_failed && engine != nullptr && engine->GetEngine()->HasDevice() && engine->IsAnyPluginActive())
        ok = CheckDevice() && engine->GetEngine()->DrawViewToSurface(surface);
    if (ok) {
        if (type == 0) {
            ok = WriteBMP(surface, path, m_gameWidth, m_gameHeight);
        } else {
            CJPEGSaver saver;
            ok = saver.Save(surface, path);
        }
    }
    surface->Release();
    return ok;
}

void CSurfaceUpdater::Prepare(platform::InstanceHandle instance, int filterMode) {
    if (m_failed)
        return;
    IPresentationEngine* engine = m_dxSystem.Peek();
    const bool hasDevice = engine != nullptr && engine->GetEngine()->HasDevice();
    const bool active = engine != nullptr && engine->IsAnyPluginActive();
    const bool larger = m_displayWidth > m_gameWidth || m_displayHeight > m_gameHeight;
    // A plain window with no device, no enlargement, no active plug-in and option 1 at zero has no
    // need of Direct3D, so no device is made.
    if (!hasDevice && !larger && !active) {
        int vsync = 0;
        m_option.GetOption(1, vsync);
        if (vsync == 0)
            return;
    }
    // hasDevice was read before any build, so an enlarged window without a device is first built
    // unscaled, which makes the device. The next frame then finds scaled changed and builds again.
    const bool scaled = hasDevice && active && larger;
    if (m_presenter.IsBuiltFor(scaled, m_gameWidth, m_gameHeight, m_displayWidth, m_displayHeight,
                               filterMode))
        return;
    if (!m_presenter.Build(m_gameWidth, m_gameHeight, scaled, m_displayWidth, m_displayHeight, instance,
                           filterMode))
        m_failed = true;
}

bool CSurfaceUpdater::Rebuild() {
    m_rebuilding = true;
    // Releasing the presenter also makes IsBuiltFor false, so the next Present builds it anew.
    m_presenter.Release();
    IPresentationEngine* engine = m_dxSystem.Peek();
    if (engine != nullptr && engine->GetEngine()->HasDevice()) {
        if (!engine->ReleaseDeviceResources()) {
            // Left set, the flag would stop every later frame: clear it and
            // let the next frame or size change build again.
            m_rebuilding = false;
            if (!m_releaseFailureReported) {
                m_releaseFailureReported = true;
                usernotice::ErrorBox("%s", common::SJ("Direct3Dの再構築に失敗しました").c_str());
            }
            return false;
        }
        if (!engine->RestoreDeviceResources()) {
            usernotice::ErrorBox("%s", common::SJ("Direct3Dの再構築に失敗しました").c_str());
            m_rebuilding = false;
            return false;
        }
    }
    m_rebuilding = false;
    return true;
}

}  // namespace kolm0
