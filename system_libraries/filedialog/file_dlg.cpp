/*
 * Collects the texts for a file dialog, shows it and keeps the chosen path. The setters refuse a
 * text too long for its limit. The filters are packed into one string of zero-terminated texts,
 * which Show() splits back into pairs for the platform request.
 */
#include "system_libraries/filedialog/file_dlg.h"

#include <utility>
#include <vector>

#include "platform/dialog/save_file_dialog.h"

namespace filedialog {

// The 1 added is the ending zero, so 259 bytes are the longest folder accepted.
bool CFileDlg::SetFolder(const std::string& folder) {
    if (folder.size() + 1 > kFolderBytes)
        return false;
    m_folder = folder;
    return true;
}

bool CFileDlg::SetFileName(const std::string& name) {
    if (name.size() + 1 > kFileNameBytes)
        return false;
    m_fileName = name;
    return true;
}

bool CFileDlg::AddFilter(const std::string& name, const std::string& pattern) {
    // A zero inside a text would end it early in the list; such a text counts
    // only up to that zero.
    const std::string n(name.c_str());
    const std::string p(pattern.c_str());
    // For "Text" and "*.txt" on an empty list the sum is 4+1+5+1+1 = 12; 11 bytes are stored, as
    // the closing zero is only counted. Nothing is appended on refusal, so the list holds whole
    // pairs.
    if (m_filter.size() + n.size() + 1 + p.size() + 1 + 1 > kFilterBytes)
        return false;
    m_filter.append(n).push_back('\0');
    m_filter.append(p).push_back('\0');
    return true;
}

bool CFileDlg::Show() {
    platform::dialog::FileDialogRequest request;
    request.owner = m_owner;
    request.title = m_title;
    request.folder = m_folder;
    request.name = m_fileName;
    request.open = !m_save;
    request.overwritePrompt = m_save;
    // With "Text" and "*.txt", `at` goes from 0 to 5 to 11, the size, and the loop ends. An empty
    // text still moves it on by its zero.
    for (std::size_t at = 0; at < m_filter.size();) {
        std::string name(m_filter.c_str() + at);
        at += name.size() + 1;
        std::string pattern(at < m_filter.size() ? m_filter.c_str() + at : "");
        at += pattern.size() + 1;
        request.filters.emplace_back(std::move(name), std::move(pattern));
    }
    std::string chosen;
    if (!platform::dialog::ShowFileDialog(request, chosen))
        return false;
    // A cancelled dialog or an overlong path leaves the proposed name in place.
    if (chosen.size() + 1 > kFileNameBytes)
        return false;
    m_fileName = chosen;
    return true;
}

}  // namespace filedialog
