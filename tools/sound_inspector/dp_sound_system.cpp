/*
 * Holds the single tool object in a global pointer and opens or closes its frame window. The
 * pointer owns the reference each object starts with, so Destroy normally ends the object, and its
 * destructor closes the frame.
 */
#include "tools/sound_inspector/dp_sound_system.h"

#include "foundation/text/sjis_literal.h"

namespace dpsound {

namespace {

namespace pw = platform::window;

CDPSoundSystem* g_plugin = nullptr;

}  // namespace

CDPSoundSystem::CDPSoundSystem(platform::InstanceHandle instance)
    : m_caption(common::SJ("ｻｳﾝﾄﾞ(&S)")), m_instance(instance) {}

CDPSoundSystem::~CDPSoundSystem() {
    CloseFrame();
}

int CDPSoundSystem::Release() {
    if (--m_references <= 0) {
        // The destructor is private, so this is where an object ends; no member may be used
        // afterwards.
        delete this;
        return 0;
    }
    return m_references;
}

bool CDPSoundSystem::CloseFrame() {
    if (!m_mainWindow)
        return false;
    m_mainWindow->Destroy();
    m_mainWindow.reset();
    return true;
}

void CDPSoundSystem::OpenWindow() {
    CloseFrame();
    const inspectorkit::WindowClass frameClass{0, pw::cursor::kArrow, inspectorkit::kNoBackground, 135};
    m_mainWindow = std::make_unique<CMainWindow>(common::SJ("サウンドデバッガ"), frameClass, m_instance);
    // These go in as defaults and come back as the placement to open with.
    int x = kDefaultX;
    int y = kDefaultY;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    m_mainWindow->LoadWindowPos(x, y, width, height);
    m_mainWindow->Open(x, y, width, height);
}

bool Create(platform::InstanceHandle instance) {
    Destroy();
    g_plugin = new CDPSoundSystem(instance);
    return true;
}

void Destroy() {
    if (g_plugin) {
        CDPSoundSystem* old = g_plugin;
        // Cleared first, so GetPlugin already returns null while Release closes the frame.
        g_plugin = nullptr;
        old->Release();
    }
}

CDPSoundSystem* GetPlugin() {
    return g_plugin;
}

}  // namespace dpsound
