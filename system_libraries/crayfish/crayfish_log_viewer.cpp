/*
 * Connects the script's log viewer functions to one viewer object, which owns the log text and the
 * window showing it. Text is collected whether or not the window is open, and Open hands the
 * window the log, the settings, and a remembered position if one can be read. Open needs the main
 * system, because it registers a finalizer there and takes from it the folders in which the
 * position file may lie. Script calls reach the viewer through a global pointer that Create and
 * Destroy manage.
 */
#include "system_libraries/crayfish/crayfish_log_viewer.h"

#include <vector>

#include "foundation/app.h"
#include "foundation/files/file_functions.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "system_libraries/crayfish/window_pos_file.h"

namespace crayfish {

namespace {
// Owned here and null between Destroy and the next Create, so each script function tests it first.
CCrayfishLogViewer* g_viewer = nullptr;
}  // namespace

CCrayfishLogViewer::CCrayfishLogViewer(platform::InstanceHandle instance)
    : m_title(common::SJ("ログビューワ")),
      m_window(std::make_unique<CLogViewerWindow>()),
      m_instance(instance) {}

CCrayfishLogViewer::~CCrayfishLogViewer() {
    // Forget comes before the window is freed, because Finalize uses m_window.
    m_finalizer.Forget();
    m_window.reset();
}

std::string CCrayfishLogViewer::PositionFilePath() const {
    // An empty path means that no position is read, and Open carries on without one. The same
    // answer covers a folder that isn't allowed.
    if (m_folder.empty())
        return {};
    std::string game;
    std::string save;
    if (IMainSystem* mainSystem = mainsystem::GetMainSystem()) {
        if (auto* paths = static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath))) {
            // Either path may be null, and a std::string must not be assigned from a null pointer.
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
    // The main window is only required to exist here; the viewer makes no other use of it.
    if (!callbacks || !mainWindow)
        return false;
    // Opening again after a Close must not register the same finalizer twice, so it is added only
    // the first time.
    if (!m_finalizer.IsArmed()) {
        m_finalizer.Arm(this);
        callbacks->Add(&m_finalizer);
    }
    // The window is given pointers to this object's own log and settings, so it must not outlive
    // the viewer.
    m_window->SetLog(&m_log, &m_setting);
    // An open window stays as it is: no position is read and no second window is created.
    if (m_window->IsOpen())
        return true;
    const std::string positionFile = PositionFilePath();
    platform::window::Rect rect;
    // Stays false when the file is missing, unreadable or rejected by ReadWindowPos. Create then
    // gets a null rectangle, and opening doesn't fail because of it.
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
    // The log is changed before the refresh so that the window draws the new text.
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
    // Only the window goes; the viewer and its log remain until Destroy.
    m_window->Destroy();
}

bool Create(platform::InstanceHandle instance) {
    // The old viewer goes first, so its log, title and folder don't carry over into the new one.
    Destroy();
    g_viewer = new CCrayfishLogViewer(instance);
    return true;
}

void Destroy() {
    delete g_viewer;
    // Cleared so that later script calls see no viewer instead of a deleted one; calling Destroy
    // twice does no harm.
    g_viewer = nullptr;
}

CCrayfishLogViewer* GetLogViewer() {
    return g_viewer;
}

namespace {

using kolm3vm::CLibraryCall;

// Without a library object Open and IsOpen give false, Close, AddText and
// Clear true, and the setters do nothing.
void OpenCall(const CLibraryCall& call) {
    // Open runs only when there is a viewer, and the result is always set, so the script sees a
    // plain false.
    call.SetBool(g_viewer && g_viewer->Open());
}

void CloseCall(const CLibraryCall& call) {
    call.SetBool(!g_viewer || g_viewer->Close());
}

void IsOpenCall(const CLibraryCall& call) {
    call.SetBool(g_viewer && g_viewer->IsOpen());
}

// No result.
void SetTitleCall(const CLibraryCall& call) {
    if (g_viewer)
        g_viewer->SetTitle(call.Text(0));
}

void AddTextCall(const CLibraryCall& call) {
    call.SetBool(!g_viewer || g_viewer->AddText(call.Text(0)));
}

void ClearCall(const CLibraryCall& call) {
    call.SetBool(!g_viewer || g_viewer->Clear());
}

// No result.
void SetFolderCall(const CLibraryCall& call) {
    if (g_viewer)
        g_viewer->SetFolder(call.Text(0));
}

// Scripts call by these numbers, so an entry must keep its number when the table changes.
constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "Open", &OpenCall},
    {1, "Close", &CloseCall},
    {2, "IsOpen", &IsOpenCall},
    {3, "SetTitle", &SetTitleCall},
    {4, "AddText", &AddTextCall},
    {5, "Clear", &ClearCall},
    {6, "SetFolder", &SetFolderCall},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // The table is built from kFunctions on the first call and shared by all later ones.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace crayfish
