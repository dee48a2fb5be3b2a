/*
 * Owns the debugger's single instance and drives its life: Create puts a CPlugin in g_instance,
 * Initialize looks up the outside interfaces, Open attaches to the machine and builds the window,
 * CloseWindow takes it down. Initialize and Open both make this instance's shared state the
 * current one. Open relies on the debug information path and the window's m_ide, which Initialize
 * sets.
 */
#include "tools/script_debugger/plugin.h"

#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "platform/window/window.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

CPlugin* g_instance = nullptr;

}  // namespace

CPlugin::CPlugin(platform::InstanceHandle instance)
    : m_instance(instance), m_caption(common::SJ("ﾃﾞﾊﾞｯｶﾞ(&D)")) {
    m_app.SetView(&m_window);
    m_window.m_instance = instance;
}

CPlugin::~CPlugin() {
    if (m_window.IsOpen())
        pw::DestroyWindow(m_window.GetHandle());
    // m_window is declared after m_app and so destroyed before it; clearing the view keeps m_app
    // from holding a pointer to a dead window.
    m_app.SetView(nullptr);
}

int CPlugin::Release() {
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    // The local copy is needed because the member is gone after delete this.
    return count;
}

bool CPlugin::Initialize() {
    SetSharedState(&m_state);
    m_state.m_breakpointWindow = &m_app.GetBreakpoints();
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    auto* ini = static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini));
    if (!ini)
        return false;
    m_ide = static_cast<IIDEWnd*>(mainSystem->QueryInterface(mainsystem::kIID_IIDEWnd));
    m_window.m_ide = m_ide;
    m_debugInfoPath = CApp::GetDebugInfoPath(ini->GetCodeName());
    return m_app.GetStack().Attach();
}

bool CPlugin::Open() {
    if (m_window.IsOpen()) {
        pw::SetForegroundWindow(m_window.GetHandle());
        return true;
    }
    SetSharedState(&m_state);
    if (!m_app.AttachToVM())
        return false;
    m_app.Start();
    if (!m_app.LoadDebugInfo(m_debugInfoPath))
        return false;
    m_window.PrepareWindow();
    if (!m_window.Create(m_instance))
        return false;
    if (!m_window.BuildTrees()) {
        // A window left standing would make the next Open only bring it forward, without its
        // trees.
        pw::DestroyWindow(m_window.GetHandle());
        return false;
    }
    pw::ShowWindow(m_window.GetHandle(), pw::kShow);
    return true;
}

void CPlugin::CloseWindow() {
    if (m_window.IsOpen())
        pw::DestroyWindow(m_window.GetHandle());
    // Windows refuses to unregister a class that still has a window, so this follows the
    // destruction.
    if (m_window.m_classRegistered) {
        pw::UnregisterWindowClass(m_window.m_className);
        m_window.m_classRegistered = false;
    }
}

bool Create(platform::InstanceHandle instance) {
    Destroy();
    g_instance = new CPlugin(instance);
    return true;
}

void Destroy() {
    if (g_instance)
        g_instance->Release();
    g_instance = nullptr;
}

CPlugin* GetPlugin() {
    return g_instance;
}

}  // namespace dpanalysis
