#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/memory/i_memory.h"

// Whole-file and folder operations on Shift-JIS paths with backslashes. None
// shows a message.
namespace filesystem {

// Reads the whole file; an empty file gives an empty vector and true.
bool LoadFile(const std::string& path, std::vector<std::uint8_t>& bytes);
// A new block (count 1, the caller releases it) holding the file, or null
// when the file cannot be read. An empty file gives an empty block.
IMemory* LoadFileToMemory(const std::string& path);
// Replaces the file with the bytes, whole or not at all: on any failure the
// previous file is left untouched and false is returned.
bool SaveFile(const std::vector<std::uint8_t>& bytes, const std::string& path);
bool SaveFile(const void* data, std::size_t size, const std::string& path);

// The size in bytes; 0 when the file cannot be opened.
std::uint32_t GetFileSize(const std::string& path);
// Something that is not a folder exists at the path.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Something with the system attribute exists at the path.
bool IsSystemFile(const std::string& path);

// The names of the folder's files (no folders, hidden or system entries),
// in ascending unsigned byte order; empty when the folder cannot be read.
void GetFileList(const std::string& folder, std::vector<std::string>& names);
// The names of the folder's sub-folders (hidden and system ones included),
// in ascending unsigned byte order.
void GetFolderList(const std::string& folder, std::vector<std::string>& names);

// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolder(const std::string& path);

// Joins a name that comes from a script or data to a folder, refusing names
// that would leave it: a ".." name anywhere, a drive prefix ("C:") or a
// leading separator ('\' or '/'). Sub-folders inside are allowed. On success
// `out` is the folder, a backslash unless the folder is empty or ends in one,
// and the name; on refusal `out` is untouched.
bool JoinInsideFolder(const std::string& folder, const std::string& name, std::string& out);

// Whether a path that a script gives for a write, a create or a delete lands
// inside one of the folders (the game folder and the save root). Both sides
// are resolved to host paths first, ".." names and links of the parts that
// exist included, so "Save\..\..\x" or a link out of the folder does not
// pass. A folder itself counts as inside; an empty folder is skipped. Reads
// are not confined and need no check.
bool IsInsideFolders(const std::string& path, std::initializer_list<std::string> folders);

}  // namespace filesystem
