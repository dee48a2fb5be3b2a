/*
 * Holds the log viewer's single instance, feeds it the program's debug output and writes its tabs
 * to disk. SetInstance also installs or removes the debug writer, so the output hook and the
 * instance change together. Relative names pass RelativeSavePath both when a tab is marked for
 * saving and when it is written. Create and Destroy drop only the instance's own reference, so the
 * tabs are saved and freed when the last holder releases the object.
 */
#include "main_system/debug/output_log.h"

#include "foundation/app.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/contracts/main_system_interface.h"

namespace dplogviewer {
namespace {

COutputLog*& TheInstance() {
    static COutputLog* instance = nullptr;
    return instance;
}

IKolmxPath* PathService() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    return mainSystem ? static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath))
                      : nullptr;
}

// The program's debug output goes to the instance's debug tab.
void WriteDebugTab(const char* text) {
    if (COutputLog* log = COutputLog::GetInstance()) {
        if (CLogWnd* tab = log->DebugTab())
            tab->AddText(text);
    }
}

std::string Text(const char* text) {
    return text ? text : "";
}

// The path of a relative save: the name joined inside the LOG folder, and
// the result inside the game folder or the save root (links followed).
bool RelativeSavePath(const CLogWnd& tab, const std::string& name, std::string& path) {
    // The tab's folder was fixed when the tab was made; one created without a save root has none
    // and refuses every relative save.
    if (tab.LogFolder().empty() || name.empty() || !filesystem::JoinInsideFolder(tab.LogFolder(), name, path))
        return false;
    IKolmxPath* paths = PathService();
    if (!paths)
        return false;
    return filesystem::IsInsideFolders(path, {Text(paths->GetGamePath()), Text(paths->GetSavePath())});
}

}  // namespace

std::string GetLogFolder() {
    IKolmxPath* paths = PathService();
    if (!paths || !paths->GetSavePath())
        return std::string();
    return std::string(paths->GetSavePath()) + "LOG";
}

COutputLog::COutputLog(platform::InstanceHandle instance) : m_instance(instance) {
    // No windows are set yet, so this tab cannot be refused and takes number 0.
    m_defaultTab = CreateTab("Ouri");
}

COutputLog::~COutputLog() {
    // Saving looks the tabs up by number, so it has to finish before they are cleared below.
    for (int tab = 0; tab < GetTabCount(); ++tab) {
        if (m_tabs[tab]->m_saveOnClose)
            SaveLog(m_tabs[tab]->m_saveOnCloseName.c_str(), tab, false);
    }
    // The windows go before the tabs, because they were handed references to them in OnTabCreated.
    m_windows.reset();
    m_tabs.clear();
    if (TheInstance() == this)
        SetInstance(nullptr);
}

int COutputLog::Release() {
    // The count is copied because the member is gone once the object deletes itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

COutputLog* COutputLog::GetInstance() {
    return TheInstance();
}

void COutputLog::SetInstance(COutputLog* log) {
    TheInstance() = log;
    common::SetDebugTabWriter(log ? &WriteDebugTab : nullptr);
}

int COutputLog::CreateTab(const char* name) {
    auto log = std::make_unique<CLogWnd>(Text(name), GetLogFolder());
    // The windows see the tab under the number it is about to get. On refusal it is freed without
    // having been stored, so the numbering keeps no gap.
    if (m_windows && !m_windows->OnTabCreated(GetTabCount(), *log))
        return -1;
    m_tabs.push_back(std::move(log));
    return GetTabCount() - 1;
}

CLogWnd* COutputLog::GetTab(int tab) const {
    if (tab < 0 || tab >= GetTabCount())
        return nullptr;
    return m_tabs[tab].get();
}

void COutputLog::Clear(int tab) {
    if (CLogWnd* log = GetTab(tab))
        log->Clear();
}

bool COutputLog::SaveLog(const char* fileName, int tab, bool absolute) {
    const CLogWnd* log = GetTab(tab);
    if (!log)
        return false;
    std::string path;
    if (absolute) {
        path = Text(fileName);
    } else {
        if (!RelativeSavePath(*log, Text(fileName), path))
            return false;
        // The file may name sub-folders inside LOG.
        const std::size_t separator = path.find_last_of('\\');
        filesystem::CreateFolder(separator == std::string::npos ? log->LogFolder()
                                                                : path.substr(0, separator));
    }
    return filesystem::SaveFile(log->MakeFileImage(), path);
}

bool COutputLog::SetSaveOnClose(int tab, const char* fileName) {
    CLogWnd* log = GetTab(tab);
    std::string path;
    // The name is tested now, so a bad one is refused at marking and leaves an earlier mark as it
    // was. Only the name is kept; the save resolves it again.
    if (!log || !RelativeSavePath(*log, Text(fileName), path))
        return false;
    log->m_saveOnClose = true;
    log->m_saveOnCloseName = Text(fileName);
    return true;
}

bool COutputLog::ClearSaveOnClose(int tab) {
    CLogWnd* log = GetTab(tab);
    if (!log)
        return false;
    log->m_saveOnClose = false;
    return true;
}

bool Create(platform::InstanceHandle instance) {
    if (COutputLog* old = COutputLog::GetInstance()) {
        // Debug output is unhooked first, since the old object may live on while others hold
        // references to it.
        COutputLog::SetInstance(nullptr);
        old->Release();
    }
    // The new object's initial count of 1 belongs to the instance; Destroy or the next Create
    // gives it back.
    COutputLog::SetInstance(new COutputLog(instance));
    return true;
}

void Destroy() {
    if (COutputLog* log = COutputLog::GetInstance()) {
        COutputLog::SetInstance(nullptr);
        log->Release();
    }
}

}  // namespace dplogviewer
