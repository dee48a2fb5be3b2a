/*
 * Keeps one base folder for the whole process behind a mutex, and builds paths from it or from
 * folders that the host reports. The Set methods replace the path without a trailing backslash,
 * and Append puts the separator back before adding its text. Until SetBaseFolderPath has run the
 * base folder is empty, also where it serves as the fallback.
 */
#include "foundation/files/file_path.h"

#include <mutex>

#include "foundation/text/path_functions.h"
#include "platform/system/known_folders.h"

namespace filesystem {
namespace {

std::mutex& BaseFolderMutex() {
    // Built on first use, so the lock is ready even for a call made during static initialisation.
    static std::mutex mutex;
    return mutex;
}

std::string& BaseFolder() {
    static std::string folder;
    return folder;
}

// A drive root, or the host's root "\" (where there are no drives).
bool IsDriveRoot(const std::string& path) {
    if (path == "\\")
        return true;
    return path.size() == 3 && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
           path[1] == ':' && path[2] == '\\';
}

}  // namespace

void SetBaseFolderPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(BaseFolderMutex());
    BaseFolder() = path;
}

std::string GetBaseFolderPath() {
    std::lock_guard<std::mutex> lock(BaseFolderMutex());
    // The returned copy is made before the lock is released.
    return BaseFolder();
}

void CFilePath::SetBaseFolder() {
    m_path = GetBaseFolderPath();
    RemoveLastBackslash();
}

void CFilePath::SetExecutablePath() {
    if (!platform::system::GetExecutablePath(m_path))
        m_path.clear();
    RemoveLastBackslash();
}

void CFilePath::SetMyDocumentsFolder() {
    if (!platform::system::GetDocumentsFolder(m_path))
        m_path = GetBaseFolderPath();
    RemoveLastBackslash();
}

void CFilePath::SetAppDataFolder() {
    if (!platform::system::GetAppDataFolder(m_path))
        m_path = GetBaseFolderPath();
    RemoveLastBackslash();
}

void CFilePath::AddLastBackslash() {
    // An empty path stays empty, so appending "data" to it gives the relative "data" and not
    // "\data".
    if (!m_path.empty())
        m_path = common::AppendBackslash(m_path);
}

void CFilePath::RemoveLastBackslash() {
    // Without its backslash "C:\" would become "C:", which names the current folder of that drive.
    if (!IsDriveRoot(m_path))
        m_path = common::RemoveLastBackslash(m_path);
}

void CFilePath::Append(const std::string& text) {
    AddLastBackslash();
    m_path += text;
}

std::string CFilePath::GetFolder() const {
    return common::GetFolder(m_path);
}

std::string CFilePath::GetFileName() const {
    return common::GetFileName(m_path);
}

int CFilePath::FindLastBackslash() const {
    const std::string directory = common::GetDirectoryName(m_path);
    // Relies on the directory text keeping its last backslash: for "C:\a\b" it is "C:\a\", 5
    // bytes, so the index is 4. An empty text gives -1.
    return static_cast<int>(directory.size()) - 1;
}

}  // namespace filesystem
