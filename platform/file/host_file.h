#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Thin file operations over POSIX descriptors, taking paths of the system
// (Shift-JIS, backslashes; see host_path.h for how they name host paths).
// A descriptor is an int, -1 for none. Nothing here throws or shows a message.
//
// Attributes of the original platform map to the host as follows:
// - "hidden": the entry's name starts with '.'.
// - "system": the entry is neither a regular file nor a directory (a socket,
//   device, fifo, or a link that leads nowhere). Links are followed.
// There are no share modes on the host: files opened for reading and writing
// are not locked against other processes.
namespace platform::file {

// Opens an existing regular file for reading; -1 when it does not exist, is
// not a regular file, or cannot be opened.
int OpenForRead(const std::string& sjisPath);

// Creates the file, or truncates an existing regular file, for writing
// (permissions 0666 less the umask); -1 on failure, also when the path names
// something other than a regular file.
int CreateForWrite(const std::string& sjisPath);

// Reads up to n bytes from the current offset, retrying short reads; the
// count is below n only at the end of the file. -1 on error.
std::int64_t Read(int fd, void* dst, std::size_t n);

// Writes all n bytes at the current offset; false when any is not written.
bool Write(int fd, const void* src, std::size_t n);

// Moves the offset to `position` bytes from the start.
bool Seek(int fd, std::uint64_t position);

// The size of the open file.
bool GetSize(int fd, std::uint64_t& size);

// Closes the descriptor; false when the host reports an error (the
// descriptor is gone either way).
bool Close(int fd);

struct EntryInfo {
    bool isDirectory = false;
    bool isRegular = false;
    bool hidden = false;
    bool system = false;
};

// What the path names; false when nothing exists there.
bool GetEntryInfo(const std::string& sjisPath, EntryInfo& info);

struct FolderEntry {
    std::string name;  // Shift-JIS
    bool isDirectory = false;
    bool hidden = false;
    bool system = false;
};

// The folder's entries, without "." and "..", in no particular order. Names
// that Shift-JIS cannot hold are left out (the system could not name them).
// False (and no entries) when the folder cannot be read.
bool ListFolder(const std::string& sjisFolder, std::vector<FolderEntry>& entries);

// Creates one folder (its parent must exist); true also when a folder of that
// name exists already.
bool MakeFolder(const std::string& sjisPath);

// Replaces the file with the given bytes, whole or not at all: the bytes go to
// a temporary file in the same folder (a hidden name), which is flushed to the
// disk and then renamed over the target. On any failure the temporary file is
// removed and an existing target is left as it was. A replaced file keeps its
// permissions.
bool WriteFileAtomic(const std::string& sjisPath, const void* data, std::size_t size);

}  // namespace platform::file
