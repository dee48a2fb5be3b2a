/*
 * Collects filters and a file name, shows the save dialog with them and keeps the user's choice.
 * Init empties the filter list, AddFilter fills it, and Show unpacks it into the request. Names
 * are cut to their byte limits without splitting a two-byte character.
 */
#include "main_system/window/save_file_name_dlg.h"

#include <cstring>

#include "foundation/text/path_functions.h"

namespace win32only {
namespace {

constexpr std::size_t kTypedPathBytes = 1024;

// A character that would cross the limit is dropped whole: one single-byte and one two-byte
// character with limit 2 leave just the first.
std::string WholeCharacters(const std::string& text, std::size_t limit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t step = common::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return text.substr(0, i);
}

}  // namespace

void CSaveFileNameDlg::Init() {
    m_fileName.clear();
    m_filter.clear();
    m_filterBytes = 0;
    m_filterIndex = 1;
}

bool CSaveFileNameDlg::AddFilter(const char* pattern, const char* description) {
    const std::size_t d = description ? std::strlen(description) : 0;
    const std::size_t p = pattern ? std::strlen(pattern) : 0;
    // Both texts with their 0 bytes, and the list's closing 0 byte.
    if (m_filterBytes + d + 1 + p + 1 + 1 > kFilterBytes)
        return false;
    m_filter.append(description ? description : "", d).push_back('\0');
    m_filter.append(pattern ? pattern : "", p).push_back('\0');
    m_filterBytes += d + 1 + p + 1;
    return true;
}

// With index 2, "shot.bmp" becomes "shot.jpg"; an index other than 1 or 2 leaves the name without
// an extension.
std::string CSaveFileNameDlg::TypeChangedName(const std::string& typedPath, int filterIndex) {
    std::string name =
        common::RemoveExtension(common::GetFileName(WholeCharacters(typedPath, kTypedPathBytes)));
    if (filterIndex == 1)
        name += ".bmp";
    else if (filterIndex == 2)
        name += ".jpg";
    return name;
}

std::string CSaveFileNameDlg::OnTypeChange(const std::string& typedName, int filterIndex) {
    return TypeChangedName(typedName, filterIndex);
}

void CSaveFileNameDlg::SetFileName(const std::string& path) {
    m_fileName = WholeCharacters(path, kFileNameBytes - 1);
}

bool CSaveFileNameDlg::Show(platform::WindowHandle owner) {
    platform::dialog::SaveFileRequest request;
    request.owner = owner;
    // Reads pairs in the order AddFilter stored them, description first; stepping past each 0 byte
    // keeps empty texts from stalling the loop.
    for (std::size_t at = 0; at < m_filterBytes;) {
        const std::string description(m_filter.c_str() + at);
        at += description.size() + 1;
        const std::string pattern(m_filter.c_str() + at);
        at += pattern.size() + 1;
        request.filters.emplace_back(description, pattern);
    }
    request.filterIndex = m_filterIndex;
    request.path = m_fileName;
    request.typeChange = this;
    // When this fails, the earlier name and filter index stay as they were.
    if (!platform::dialog::ShowSaveFileDialog(request))
        return false;
    m_fileName = WholeCharacters(request.path, kFileNameBytes - 1);
    m_filterIndex = request.filterIndex;
    return true;
}

}  // namespace win32only
