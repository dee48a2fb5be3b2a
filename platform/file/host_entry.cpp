/*
 * Looks up, lists, reads, deletes and copies file system entries named by Shift-JIS paths. Each
 * function first resolves its path to a host path and fails when that comes out empty. Links are
 * mostly taken as entries of their own and not followed; the source of a copy is the exception.
 * Failures come back as false or EntryKind::None, with no reason given, and descriptors are closed
 * by FdCloser on every early return.
 */
#include "platform/file/host_entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/file/host_path.h"

namespace platform::file {

namespace {

// Hands back the resolved path with the status, so callers act on the same path they checked. `st`
// is filled only on success.
bool LStat(const std::string& sjisPath, std::string& host, struct stat& st) {
    host = ResolvePath(sjisPath);
    return !host.empty() && ::lstat(host.c_str(), &st) == 0;
}

bool IsReadOnly(const struct stat& st) {
    // Read-only means a regular file with no write bit for anyone: 0444 is, 0644 is not. It does
    // not tell whether this process may write.
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

struct FdCloser {
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool WriteAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted
        // call is repeated.
        const ssize_t put = ::write(fd, data, n);
        if (put < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, as retrying it could loop for ever.
        if (put <= 0)
            return false;
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

EntryKind GetEntryKind(const std::string& sjisPath) {
    std::string host;
    struct stat st;
    if (!LStat(sjisPath, host, st))
        return EntryKind::None;
    // A link to a folder is reported as File, because the link itself is examined.
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::File;
}

bool ListFolderNames(const std::string& sjisFolder, bool folders, std::vector<std::string>& names) {
    names.clear();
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
        struct stat st;
        // An entry that vanished since readdir is skipped and does not fail the listing.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Dot names are hidden from the file list but kept in the folder list.
        if (S_ISDIR(st.st_mode) != folders || (!folders && name[0] == '.'))
            continue;
        std::string sjis;
        // A name that cannot be converted to Shift-JIS is left out, as callers could not name it.
        if (HostNameToSjis(name, sjis))
            names.push_back(std::move(sjis));
    }
    std::sort(names.begin(), names.end());
    return true;
}

bool GetNonFolderSize(const std::string& sjisPath, std::uint64_t& size, bool& readable) {
    size = 0;
    readable = false;
    std::string host;
    struct stat st;
    if (!LStat(sjisPath, host, st) || S_ISDIR(st.st_mode))
        return false;
    // A link, pipe or device still returns true, with size 0 and `readable` false.
    if (S_ISREG(st.st_mode)) {
        // O_NONBLOCK keeps the open from hanging if a pipe has taken the file's place since the
        // check.
        FdCloser file{::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
        if (file.fd >= 0) {
            readable = true;
            size = static_cast<std::uint64_t>(st.st_size);
        }
    }
    return true;
}

bool GetFileLocalTime(const std::string& sjisPath, EntryTime which, std::tm& local) {
    const std::string host = ResolvePath(sjisPath);
    if (host.empty())
        return false;
    // Read through a descriptor opened for reading, as the times of a file
    // that cannot be read (or of a link) are not given.
    FdCloser file{::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    struct statx stx;
    if (file.fd < 0 ||
        ::statx(file.fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &stx) !=
            0 ||
        !S_ISREG(stx.stx_mode)) {
        return false;
    }
    std::time_t seconds = 0;
    switch (which) {
        case EntryTime::Creation:
            // Not every file system records a creation time; the mask tells, and the last write
            // time stands in.
            seconds = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime.tv_sec : stx.stx_mtime.tv_sec;
            break;
        case EntryTime::LastAccess:
            seconds = stx.stx_atime.tv_sec;
            break;
        case EntryTime::LastWrite:
            seconds = stx.stx_mtime.tv_sec;
            break;
    }
    return ::localtime_r(&seconds, &local) != nullptr;
}

bool DeleteNonFolder(const std::string& sjisPath) {
    std::string host;
    struct stat st;
    // The read-only test is needed because unlink looks at the folder's permissions, not the
    // file's.
    if (!LStat(sjisPath, host, st) || S_ISDIR(st.st_mode) || IsReadOnly(st))
        return false;
    return ::unlink(host.c_str()) == 0;
}

bool RemoveEmptyFolder(const std::string& sjisPath) {
    std::string host;
    struct stat st;
    if (!LStat(sjisPath, host, st) || !S_ISDIR(st.st_mode))
        return false;
    // rmdir itself refuses a folder that still has entries.
    return ::rmdir(host.c_str()) == 0;
}

bool CopyRegularFile(const std::string& sjisSource, const std::string& sjisDestination) {
    const std::string source = ResolvePath(sjisSource);
    const std::string destination = ResolvePath(sjisDestination);
    if (source.empty() || destination.empty() || source == destination)
        return false;
    // Links are followed here, so copying a link copies the contents of the regular file it leads
    // to.
    FdCloser in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat sourceStat;
    if (in.fd < 0 || ::fstat(in.fd, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
        return false;
    struct stat destinationStat;
    if (::lstat(destination.c_str(), &destinationStat) == 0) {
        // The same file under another name (a link, a second hard link).
        if (destinationStat.st_dev == sourceStat.st_dev && destinationStat.st_ino == sourceStat.st_ino)
            return false;
        // rename would replace a read-only file without complaint, so it is refused beforehand.
        if (S_ISDIR(destinationStat.st_mode) || IsReadOnly(destinationStat))
            return false;
    }
    // The temporary file goes in the destination's folder, since rename cannot cross file systems:
    // "/a/b.txt" is written first as "/a/.b.txt.copy-" plus six characters filled in by mkostemp.
    const std::size_t slash = destination.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : destination.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
    std::string temporary = folder + "." + name + ".copy-XXXXXX";
    FdCloser out{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (out.fd < 0)
        return false;
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(out.fd, buffer, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    // mkostemp creates the file for its owner alone, so the source's mode is set explicitly. The
    // data is synced before the rename, so that the new name does not appear ahead of its
    // contents.
    ok = ok && ::fchmod(out.fd, sourceStat.st_mode & 07777) == 0 && ::fsync(out.fd) == 0;
    const int fd = out.fd;
    // Taken from the closer so that the descriptor is closed once and a late write error reported
    // by close is seen.
    out.fd = -1;
    ok = ::close(fd) == 0 && ok;
    // The rename swaps the finished file in as one step; until then an existing destination is
    // untouched. A link at the destination is itself replaced, not the file it leads to.
    if (!ok || ::rename(temporary.c_str(), destination.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::file
