/*
 * Loads and saves whole files, answers questions about entries, lists and creates folders, and
 * checks that a path stays within a folder. Loads go through CFile, while saves go straight to the
 * host's atomic write. The two containment checks differ: JoinInsideFolder judges only the text of
 * a name, and IsInsideFolders compares resolved host paths, so links count there.
 */
#include "foundation/files/file_functions.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>

#include "foundation/files/file.h"
#include "foundation/files/file_path.h"
#include "foundation/files/find_file.h"
#include "foundation/text/path_functions.h"
#include "platform/file/host_file.h"
#include "platform/file/host_path.h"

namespace filesystem {
namespace {

// Names of the folder's entries that `keep` accepts, sorted.
template <typename Keep>
void ListEntries(const std::string& folder, std::vector<std::string>& names, Keep keep) {
    names.clear();
    CFindFile find;
    std::string name;
    // The attributes that keep asks for belong to the entry found last, so it must run before
    // FindNext moves on.
    for (bool more = find.FindFirst(folder + "\\*", name); more; more = find.FindNext(name)) {
        if (name == "." || name == "..")
            continue;
        if (keep(find))
            names.push_back(name);
    }
    // std::string compares as unsigned bytes; a prefix sorts first.
    std::sort(names.begin(), names.end());
}

bool IsDriveRoot(const std::string& path) {
    return path.size() == 3 && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
           path[1] == ':' && path[2] == '\\';
}

}  // namespace

// An empty file gives true and no bytes. After a failed read or close, bytes already has the new
// size, so its content must not be used.
bool LoadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    CFile file;
    if (!file.Open(path))
        return false;
    try {
        bytes.resize(file.GetSize());
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!bytes.empty() && !file.Read(bytes.data(), file.GetSize()))
        return false;
    return file.Close();
}

IMemory* LoadFileToMemory(const std::string& path) {
    CFile file;
    // IMemory counts its size in an int, so a file of 2 GiB or more is refused before anything is
    // allocated.
    if (!file.Open(path) || file.GetSize() > static_cast<std::uint32_t>(INT_MAX))
        return nullptr;
    IMemory* block = common::CreateMemory();
    const int size = static_cast<int>(file.GetSize());
    // Tested in this order so that the buffer is asked for only after Alloc succeeds, and not for
    // an empty file, whose buffer is null.
    if (!block->Alloc(size) || (size > 0 && !file.Read(block->GetBuffer(), file.GetSize())) ||
        !file.Close()) {
        block->Release();
        return nullptr;
    }
    return block;
}

bool SaveFile(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    return SaveFile(bytes.data(), bytes.size(), path);
}

bool SaveFile(const void* data, std::size_t size, const std::string& path) {
    return platform::file::WriteFileAtomic(path, data, size);
}

// 0 means either an empty file or one that cannot be opened; FileExists helps tell them apart.
std::uint32_t GetFileSize(const std::string& path) {
    CFile file;
    return file.Open(path) ? file.GetSize() : 0;
}

bool FileExists(const std::string& path) {
    platform::file::EntryInfo info;
    return platform::file::GetEntryInfo(path, info) && !info.isDirectory;
}

bool FolderExists(const std::string& path) {
    platform::file::EntryInfo info;
    return platform::file::GetEntryInfo(path, info) && info.isDirectory;
}

bool IsSystemFile(const std::string& path) {
    platform::file::EntryInfo info;
    return platform::file::GetEntryInfo(path, info) && info.system;
}

void GetFileList(const std::string& folder, std::vector<std::string>& names) {
    ListEntries(folder, names, [](const CFindFile& find) {
        return !find.IsDirectory() && !find.IsHidden() && !find.IsSystem();
    });
}

// Hidden and system folders are listed, unlike such files in GetFileList.
void GetFolderList(const std::string& folder, std::vector<std::string>& names) {
    ListEntries(folder, names, [](const CFindFile& find) { return find.IsDirectory(); });
}

// Works up to the nearest existing parent, then makes the folders on the way back down. When one
// cannot be made, the parents already made stay.
bool CreateFolder(const std::string& path) {
    if (FolderExists(path))
        return true;
    const std::string parent = common::GetFolder(path);
    if (!parent.empty() && !CreateFolder(parent))
        return false;
    if (IsDriveRoot(path))
        return true;
    return platform::file::MakeFolder(path);
}

// Any ".." name is refused, even in "a\..\b", which would stay inside; "a..b" passes. On refusal
// out is unchanged.
bool JoinInsideFolder(const std::string& folder, const std::string& name, std::string& out) {
    if (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        return false;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
        return false;
    }
    // Names between single-byte separators; a 0x5C trail byte is part of its
    // character, not a separator.
    std::size_t start = 0;
    // Runs one step past the last byte so that the end closes the final name: in "a\.." the pass
    // at i = 4 compares the two bytes from 2 and refuses.
    for (std::size_t i = 0; i <= name.size();) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (name.compare(start, i - start, "..") == 0)
                return false;
            start = i + 1;
            ++i;
        } else {
            const std::size_t width = common::IsLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
            i = std::min(i + width, name.size());
        }
    }
    CFilePath joined(folder);
    joined.Append(name);
    out = joined.GetPath();
    return true;
}

namespace {

// The host path with its existing part's links and ".." names followed; ""
// when the path does not name a host path.
std::filesystem::path CanonicalHostPath(const std::string& sjisPath) {
    const std::string host = platform::file::ResolvePath(sjisPath);
    if (host.empty())
        return {};
    std::error_code error;
    // Accepts a path whose last names do not exist yet, so a file can be checked before it is
    // created.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(host, error);
    if (error)
        return {};
    return canonical.lexically_normal();
}

}  // namespace

bool IsInsideFolders(const std::string& path, std::initializer_list<std::string> folders) {
    const std::filesystem::path target = CanonicalHostPath(path);
    if (target.empty())
        return false;
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const std::filesystem::path root = CanonicalHostPath(folder);
        // An empty root has no names to compare and would match every target, so it is skipped.
        if (root.empty())
            continue;
        // Name by name, so "/games/a" does not hold "/games/ab".
        auto t = target.begin();
        auto r = root.begin();
        for (; r != root.end() && t != target.end(); ++r, ++t) {
            if (r->empty())
                continue;  // the trailing empty name of "/games/a/"
            if (*r != *t)
                break;
        }
        // Target "/games/a" ends before the trailing empty name of root "/games/a/"; skipping that
        // name lets the folder itself count as inside.
        while (r != root.end() && r->empty())
            ++r;
        // Reached only when every name of the root matched; a mismatch or a shorter target leaves
        // r before the end.
        if (r == root.end())
            return true;
    }
    return false;
}

}  // namespace filesystem
