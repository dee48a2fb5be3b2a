/*
 * Gives callers file access over POSIX descriptors, with files named by Shift-JIS paths. The
 * public functions that take a path turn it into a host path with ResolvePath first and give up
 * when that comes back empty. A descriptor from OpenForRead or CreateForWrite belongs to the
 * caller, who passes it to Read, Write, Seek or GetSize and ends with Close. WriteFileAtomic runs
 * that whole cycle itself on a temporary file beside the target. Failures come back as -1 or
 * false, and the one thing kept between calls is the counter for temporary names.
 */
#include "platform/file/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/file/host_path.h"

namespace platform::file {
namespace {

// Opens with O_NONBLOCK so that a fifo never blocks the caller, refuses
// anything but a regular file, then restores blocking I/O.
int OpenRegular(const std::string& sjisPath, int flags) {
    const std::string host = ResolvePath(sjisPath);
    if (host.empty())
        return -1;
    int fd;
    do {
        // The mode counts when O_CREAT makes a new file, less the umask; for OpenForRead it is
        // ignored. A signal that interrupts the open just repeats it.
        fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    // The type is read from the open descriptor rather than from the path, so the file tested is
    // the file used even if the path is renamed in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK alone is taken out; the other status flags go back as they were read.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sorts a stat result into three exclusive cases: a fifo gives false, false and system true.
void FillAttributes(const struct stat& st, bool& isDirectory, bool& isRegular, bool& system) {
    isDirectory = S_ISDIR(st.st_mode);
    isRegular = S_ISREG(st.st_mode);
    system = !isDirectory && !isRegular;
}

// Expects an absolute path as ResolvePath returns it: "/a/b" gives "/a", and "/a", whose last
// slash is at 0, gives "/".
std::string HostFolderOf(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

bool SyncFolder(const std::string& hostFolder) {
    const int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

int OpenForRead(const std::string& sjisPath) {
    return OpenRegular(sjisPath, O_RDONLY);
}

int CreateForWrite(const std::string& sjisPath) {
    // O_TRUNC drops the old contents at the open, before any byte is written. WriteFileAtomic is
    // the way to keep them until the new ones are complete.
    return OpenRegular(sjisPath, O_WRONLY | O_CREAT | O_TRUNC);
}

std::int64_t Read(int fd, void* dst, std::size_t n) {
    auto* out = static_cast<unsigned char*>(dst);
    std::size_t total = 0;
    while (total < n) {
        const ssize_t got = ::read(fd, out + total, n - total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // An error after some bytes were read still gives -1; the offset has then moved by
            // those bytes.
            return -1;
        }
        if (got == 0)
            break;
        // For n = 10, reads of 6 and 4 return 10, while 6 followed by end of file returns 6.
        total += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(total);
}

bool Write(int fd, const void* src, std::size_t n) {
    const auto* in = static_cast<const unsigned char*>(src);
    std::size_t total = 0;
    while (total < n) {
        const ssize_t put = ::write(fd, in + total, n - total);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes nothing and reports no error would repeat forever, so it counts as a
        // failure.
        if (put == 0)
            return false;
        total += static_cast<std::size_t>(put);
    }
    return true;
}

bool Seek(int fd, std::uint64_t position) {
    return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

bool GetSize(int fd, std::uint64_t& size) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// Linux frees the descriptor even when close reports an error, so it is
// never retried.
bool Close(int fd) {
    return ::close(fd) == 0;
}

bool GetEntryInfo(const std::string& sjisPath, EntryInfo& info) {
    const std::string host = ResolvePath(sjisPath);
    if (host.empty())
        return false;
    struct stat st;
    info = EntryInfo();
    if (::stat(host.c_str(), &st) == 0) {
        FillAttributes(st, info.isDirectory, info.isRegular, info.system);
    } else if (::lstat(host.c_str(), &st) == 0) {
        info.system = true;  // a link that leads nowhere
    } else {
        return false;
    }
    // For the root "/" the name comes out empty, which is why it is tested before its first
    // character.
    const std::string name = host.substr(host.rfind('/') + 1);
    info.hidden = !name.empty() && name[0] == '.';
    return true;
}

bool ListFolder(const std::string& sjisFolder, std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string host = ResolvePath(sjisFolder);
    if (host.empty())
        return false;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), &::closedir);
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry item;
        if (!HostNameToSjis(name, item.name))
            continue;
        struct stat st;
        // Looks the name up relative to the open folder; the flag 0 follows links, in step with
        // stat in GetEntryInfo.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0) {
            bool isRegular = false;
            FillAttributes(st, item.isDirectory, isRegular, item.system);
        } else {
            item.system = true;  // vanished meanwhile, or a link that leads nowhere
        }
        item.hidden = name[0] == '.';
        entries.push_back(std::move(item));
    }
    return true;
}

bool MakeFolder(const std::string& sjisPath) {
    const std::string host = ResolvePath(sjisPath);
    if (host.empty())
        return false;
    if (::mkdir(host.c_str(), 0777) == 0)
        return true;
    struct stat st;
    // errno is tested before stat can change it. EEXIST also comes back for a file of that name,
    // hence the folder test.
    return errno == EEXIST && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomic(const std::string& sjisPath, const void* data, std::size_t size) {
    static std::atomic<unsigned> counter{0};
    const std::string target = ResolvePath(sjisPath);
    if (target.empty() || target == "/")
        return false;
    const std::string folder = HostFolderOf(target);
    // The temporary name must stay within the host's name length limit.
    const std::string base = target.substr(target.rfind('/') + 1).substr(0, 200);

    struct stat targetStat;
    const bool replacing = ::stat(target.c_str(), &targetStat) == 0;
    if (replacing && !S_ISREG(targetStat.st_mode))
        return false;

    std::string temp;
    int fd = -1;
    // A new name is tried when the last one was taken; other errors would only repeat, so they end
    // the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + (folder == "/" ? "" : "/") + "." + base + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        // O_EXCL makes the open fail on an existing file, so the bytes cannot land in somebody
        // else's.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = Write(fd, data, size);
    // The open applied the umask, so the old permission bits are set outright, and before the
    // rename, so that the target name does not show a file with other permissions.
    if (ok && replacing)
        ok = ::fchmod(fd, targetStat.st_mode & 07777) == 0;
    // Flushed before the rename: otherwise a crash could leave the target's name on a file whose
    // bytes never reached the disk.
    if (ok)
        ok = ::fsync(fd) == 0;
    // Runs after a failure too, so the descriptor is released on each path from here.
    if (!Close(fd))
        ok = false;
    // The name changes over in one step. If the target is a link, the link itself is replaced, not
    // the file it leads to.
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder; the new file is in
    // place whether or not this succeeds.
    SyncFolder(folder);
    return true;
}

}  // namespace platform::file
