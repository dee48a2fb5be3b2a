#include "system_libraries/crayfish/crayfish_log_viewer.h"

#include <vector>

#include "foundation/app.h"
#include "foundation/file_functions.h"
#include "foundation/kolmx_path_interface.h"
#include "foundation/sjis_literal.h"
#include "foundation/string_wrapper.h"
#include "main_system/main_system_interfaces.h"
#include "system_libraries/crayfish/window_pos_file.h"

namespace crayfish {

namespace {
CCrayfishLogViewer* g_viewer = nullptr;
}  // namespace

CCrayfishLogViewer::CCrayfishLogViewer(platform::InstanceHandle instance)
    : m_title(common::SJ("ログビューワ")),
      m_window(std::make_unique<CLogViewerWindow>()),
      m_instance(instance) {}

CCrayfishLogViewer::~CCrayfishLogViewer() {
    m_finalizer.Forget();
    m_window.reset();
}

std::string CCrayfishLogViewer::PositionFilePath() const {
    if (m_folder.empty())
        return {};
    std::string game;
    std::string save;
    if (IMainSystem* mainSystem = mainsystem::GetMainSystem()) {
        if (auto* paths = static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath))) {
            game = paths->GetGamePath() ? paths->GetGamePath() : "";
            save = paths->GetSavePath() ? paths->GetSavePath() : "";
        }
    }
    // The folder comes from the script: written only inside the game's folders.
    if (!filesystem::IsInsideFolders(m_folder, {game, save}))
        return {};
    std::string path;
    if (!filesystem::JoinInsideFolder(m_folder, kWindowPosFileName, path))
        return {};
    return path;
}

bool CCrayfishLogViewer::Open() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    auto* callbacks = static_cast<ISetCallback*>(mainSystem->QueryInterface(mainsystem::kIID_ISetCallback));
    auto* mainWindow = static_cast<IWindow*>(mainSystem->QueryInterface(mainsystem::kIID_IWindow));
    if (!callbacks || !mainWindow)
        return false;
    if (!m_finalizer.IsArmed()) {
        m_finalizer.Arm(this);
        callbacks->Add(&m_finalizer);
    }
    m_window->SetLog(&m_log, &m_setting);
    if (m_window->IsOpen())
        return true;
    const std::string positionFile = PositionFilePath();
    platform::window::Rect rect;
    bool placed = false;
    if (!positionFile.empty()) {
        std::vector<std::uint8_t> bytes;
        placed = filesystem::LoadFile(positionFile, bytes) &&
                 ReadWindowPos(bytes.data(), bytes.size(), DesktopRect(), rect);
    }
    return m_window->Create(m_instance, m_title, m_folder, positionFile, placed ? &rect : nullptr);
}

bool CCrayfishLogViewer::Close() {
    return m_window->Destroy();
}

bool CCrayfishLogViewer::AddText(const std::string& text) {
    m_log.AddText(text);
    m_window->Refresh();
    return true;
}

bool CCrayfishLogViewer::Clear() {
    m_log.Clear();
    m_window->Refresh();
    return true;
}

void CCrayfishLogViewer::Finalize() {
    m_window->Destroy();
}

bool Create(platform::InstanceHandle instance) {
    Destroy();
    g_viewer = new CCrayfishLogViewer(instance);
    return true;
}

void Destroy() {
    delete g_viewer;
    g_viewer = nullptr;
}

CCrayfishLogViewer* GetLogViewer() {
    return g_viewer;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > 6)
        return false;
    CCrayfishLogViewer* viewer = g_viewer;
    const auto text = [arguments] {
        auto* s = reinterpret_cast<IString*>(arguments[0]);
        return s && s->Get() ? std::string(s->Get()) : std::string();
    };
    int value = 0;
    switch (function) {
        case 0:
            value = viewer && viewer->Open();
            break;
        case 1:
            value = !viewer || viewer->Close();
            break;
        case 2:
            value = viewer && viewer->IsOpen();
            break;
        case 3:
            if (viewer)
                viewer->SetTitle(text());
            return true;
        case 4:
            value = !viewer || viewer->AddText(text());
            break;
        case 5:
            value = !viewer || viewer->Clear();
            break;
        case 6:
            if (viewer)
                viewer->SetFolder(text());
            return true;
    }
    if (result)
        *result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
    return true;
}

}  // namespace crayfish
