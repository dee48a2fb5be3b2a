/*
 * Lets one running instance per name hold an exclusive flock on a lock file. Create builds the
 * path from a per-user folder and the encoded name, then keeps the descriptor open in m_file;
 * closing it gives up the lock. The lock file stays on disk afterwards, so its existence alone
 * does not mean that an instance is running.
 */
#include "main_system/startup/dual_boot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kolm0 {

namespace {

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/veltorun";
    std::error_code error;
    std::string temp = std::filesystem::temp_directory_path(error).string();
    if (error || temp.empty())
        temp = "/tmp";
    return temp + "/veltorun-" + std::to_string(getuid());
}

// The percent sign is encoded too, so different names never share a file: "a/b" becomes "a%2Fb",
// while "a%2Fb" becomes "a%252Fb".
std::string EncodeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

CDualBoot::~CDualBoot() {
    Close();
}

std::string CDualBoot::LockPath(const std::string& name) {
    return LockFolder() + "/" + EncodeName(name) + ".lock";
}

void CDualBoot::Close() {
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
}

bool CDualBoot::Create(const std::string& name) {
    // flock treats a second open of the same file as another holder, so repeating a name would
    // fail if the old descriptor were still open.
    Close();
    if (name.empty())
        return true;
    const std::string path = LockPath(name);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder, error);
    // Only this user's runs take part; others may not even see the names.
    ::chmod(folder.c_str(), 0700);
    // O_CLOEXEC keeps programs started by exec from inheriting the descriptor and holding the lock
    // after this process ends.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return false;
    }
    m_file = file;
    return true;
}

}  // namespace kolm0
