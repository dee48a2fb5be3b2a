/*
 * Finds the user's documents and data folders and the running program's path, and gives each as a
 * Shift-JIS path. The two folders are worked out as host paths from the environment, with the home
 * folder as fallback, then go through GiveFolder, which creates what is missing before converting.
 * An empty string stands for "not found" between the helpers, and GiveFolder turns it into false.
 */
#include "platform/system/known_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/file/host_path.h"

namespace platform::system {
namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    // No usable $HOME: ask the user database.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // The entry's strings lie in `buffer`, so the folder is copied into the returned string before
    // the buffer goes away. getpwuid_r can return 0 without a match, hence the test of `found`.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return std::string();
}

// An XDG base-folder variable counts only when it holds an absolute path.
std::string XdgBase(const char* variable, const std::string& home, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    // With home /home/user and fallback /.config this gives /home/user/.config. Without a home it
    // stays empty, so that the fallback alone never becomes a path at the root.
    return home.empty() ? std::string() : home + fallback;
}

// The XDG_DOCUMENTS_DIR value of a user-dirs.dirs file, with $HOME expanded;
// empty when the file or a usable entry is missing.
std::string ReadDocumentsEntry(const std::string& file, const std::string& home) {
    // A file that cannot be opened yields no lines, so the result stays empty.
    std::ifstream in(file);
    std::string line;
    std::string result;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, key.size(), key) != 0)
            continue;
        std::string value = line.substr(first + key.size());
        const auto open = value.find('"');
        const auto close = value.rfind('"');
        // Skips a value without quotes, or with a single one, where both searches find the same
        // place.
        if (open == std::string::npos || close == open)
            continue;
        std::string raw = value.substr(open + 1, close - open - 1);
        value.clear();
        for (std::string::size_type i = 0; i < raw.size(); ++i) {
            // A backslash is dropped and the character after it kept, so My\"Docs becomes My"Docs.
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            value += raw[i];
        }
        // $HOME must be the whole value or be followed by a slash: $HOME/Docs is expanded,
        // $HOMER/Docs is not and, being no absolute path, is ignored.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty())
                continue;
            result = home + value.substr(5);
        } else if (!value.empty() && value[0] == '/') {
            result = value;
        }
        // The last valid entry wins, as when the file is sourced by a shell.
    }
    // /home/user/ becomes /home/user, while a lone / is kept.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// mkdir -p on a host path.
bool MakeHostFolders(const std::string& path) {
    // The search starts at 1 to step over the root slash. For /home/user/Documents it makes /home,
    // /home/user and then the whole path, where no slash is left and substr takes everything.
    for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST also comes back for a plain file of that name, so the end of the path is checked to
    // be a folder.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GiveFolder(const std::string& hostPath, std::string& sjisPath) {
    if (hostPath.empty() || !MakeHostFolders(hostPath))
        return false;
    return file::HostPathToSjis(hostPath, sjisPath);
}

}  // namespace

bool GetDocumentsFolder(std::string& sjisPath) {
    const std::string home = HomeFolder();
    const std::string config = XdgBase("XDG_CONFIG_HOME", home, "/.config");
    std::string documents;
    if (!config.empty())
        documents = ReadDocumentsEntry(config + "/user-dirs.dirs", home);
    // Taken when the user's file is missing or names no usable folder.
    if (documents.empty() && !home.empty())
        documents = home + "/Documents";
    return GiveFolder(documents, sjisPath);
}

bool GetAppDataFolder(std::string& sjisPath) {
    std::string data = XdgBase("XDG_DATA_HOME", HomeFolder(), "/.local/share");
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
    return GiveFolder(data, sjisPath);
}

bool GetExecutablePath(std::string& sjisPath) {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink cuts a long path silently and adds no NUL. A length equal to the buffer's may
        // be such a cut, so 4096 bytes filled to the brim lead to another try with 8192.
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return file::HostPathToSjis(std::string(buffer.data(), static_cast<std::size_t>(length)),
                                        sjisPath);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform::system
