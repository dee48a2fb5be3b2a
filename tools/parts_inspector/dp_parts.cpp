/*
 * Keeps one reference-counted tool object behind a file-level pointer, and that object owns at
 * most one frame window. Create replaces the object, OpenWindow replaces the frame, and the last
 * Release deletes the object, whose destructor closes a frame still open.
 */
#include "tools/parts_inspector/dp_parts.h"

#include "foundation/text/sjis_literal.h"

namespace dpparts {

namespace {
DPParts* g_plugin = nullptr;
}  // namespace

DPParts::DPParts(platform::InstanceHandle instance)
    : m_caption(common::SJ("ﾊﾟｰﾂ(&P)")), m_title(common::SJ("ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ")), m_instance(instance) {}

DPParts::~DPParts() { CloseFrame(); }

int DPParts::Release() {
    if (--m_references <= 0) {
        delete this;
        return 0;
    }
    return m_references;
}

bool DPParts::CloseFrame() {
    if (!m_mainWindow)
        return false;
    m_mainWindow->Destroy();
    m_mainWindow.reset();
    return true;
}

void DPParts::OpenWindow() {
    CloseFrame();
    m_mainWindow = std::make_unique<CMainWindow>(m_title, m_instance);
    int x = CMainWindow::kDefaultX;
    int y = CMainWindow::kDefaultY;
    int width = CMainWindow::kDefaultWidth;
    int height = CMainWindow::kDefaultHeight;
    CMainWindow::LoadWindowPos(x, y, width, height);
    m_mainWindow->Open(x, y, width, height);
}

bool Create(platform::InstanceHandle instance) {
    Destroy();
    g_plugin = new DPParts(instance);
    return true;
}

void Destroy() {
    if (g_plugin) {
        DPParts* old = g_plugin;
        // Cleared before the release, so GetPlugin already answers null while the old object
        // closes its frame.
        g_plugin = nullptr;
        old->Release();
    }
}

DPParts* GetPlugin() { return g_plugin; }

}  // namespace dpparts
