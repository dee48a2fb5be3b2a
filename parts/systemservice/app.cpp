/*
 * Finds the main window through the main system and passes its size on, through one shared object
 * that GetApp makes on its first call.
 */
#include "parts/systemservice/app.h"

#include "foundation/app.h"
#include "main_system/main_system_interfaces.h"

namespace systemservice {

bool CApp::Bind() {
    // Cleared first, so a failed rebind cannot leave the old window in use.
    m_mainWindow = nullptr;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    m_mainWindow = static_cast<IMainWindow2*>(mainSystem->QueryInterface(mainsystem::kIID_MainWindow2));
    return m_mainWindow != nullptr;
}

int CApp::GetScreenWidth() const {
    return m_mainWindow ? m_mainWindow->GetWidth() : 0;
}

int CApp::GetScreenHeight() const {
    return m_mainWindow ? m_mainWindow->GetHeight() : 0;
}

CApp& GetApp() {
    static CApp app;
    return app;
}

}  // namespace systemservice
