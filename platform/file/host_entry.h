#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Entry operations for the script's file library, on paths of the system
// (Shift-JIS, backslashes; host_path.h). Unlike host_file.h, links are never
// followed: a link is an entry of its own (a file, whatever it points to), so
// deleting a tree removes the link and leaves its target.
//
// "Read-only" is a regular file without any write bit. We test it ourselves:
// root would ignore the modes and delete or overwrite it anyway.
namespace platform::file {

enum class EntryKind { None, File, Folder };

// What the path itself names (lstat).
EntryKind GetEntryKind(const std::string& sjisPath);

// Names of the folder's entries, sorted in ascending byte order: its
// sub-folders (every one but "." and ".."), or its other entries without
// hidden ones (a leading '.'). Names Shift-JIS cannot hold are left out.
// False when the folder cannot be read.
bool ListFolderNames(const std::string& sjisFolder, bool folders, std::vector<std::string>& names);

// The size of a file that is not a folder; `readable` is false when it
// cannot be opened for reading (a link, a file without read permission).
// False when nothing or a folder is there.
bool GetNonFolderSize(const std::string& sjisPath, std::uint64_t& size, bool& readable);

enum class EntryTime { Creation, LastAccess, LastWrite };
// The time of a regular file that can be opened for reading (not a link),
// as local calendar time. The creation time is the
// birth time where the file system keeps one, else the last write time.
bool GetFileLocalTime(const std::string& sjisPath, EntryTime which, std::tm& local);

// Removes an entry that is not a folder (a link itself); false for a folder,
// a read-only file or a failure.
bool DeleteNonFolder(const std::string& sjisPath);
// Removes an empty folder.
bool RemoveEmptyFolder(const std::string& sjisPath);

// Copies a regular file over the destination, whole or not at all: the bytes
// go to a hidden temporary file beside the destination, which is renamed over
// it. False when the destination is the source, a folder or read-only, or
// when anything fails (the destination then stays as it was).
bool CopyRegularFile(const std::string& sjisSource, const std::string& sjisDestination);

}  // namespace platform::file
