/*
 * Removes a folder tree from the deepest level up, because the last step for each folder needs it
 * to be empty already. Nothing is rolled back: what was deleted before a failure stays deleted.
 */
#include "system_libraries/fileoperation/delete_folder.h"

#include <vector>

#include "foundation/text/path_functions.h"
#include "platform/file/host_entry.h"

namespace fileoperation {

namespace {

// "C:", "C:\" and "C:/" count as roots; "C:\a" does not. This is a test of the text alone, made
// once for the path given.
bool IsRootOrEmpty(const std::string& path) {
    if (path.empty() || path == "\\" || path == "/")
        return true;
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    return drive && (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/')));
}

bool DeleteTree(const std::string& folder) {
    // A link to a folder is listed among the files and removed there.
    if (platform::file::GetEntryKind(folder) != platform::file::EntryKind::Folder)
        return false;
    // The prefix ends in a backslash, so the bare names from the listings can be appended
    // directly.
    const std::string prefix = common::AppendBackslash(folder);
    std::vector<std::string> names;
    if (!platform::file::ListFolderNames(folder, true, names))
        return false;
    for (const std::string& name : names) {
        if (!DeleteTree(prefix + name))
            return false;
    }
    if (!platform::file::ListFolderNames(folder, false, names))
        return false;
    for (const std::string& name : names) {
        if (!platform::file::DeleteNonFolder(prefix + name))
            return false;
    }
    // Fails when an entry the two listings did not give is still inside.
    return platform::file::RemoveEmptyFolder(folder);
}

}  // namespace

// The root test stands here and not in DeleteTree, whose recursive calls get longer paths.
bool CDeleteFolder::Delete(const std::string& folder) {
    if (IsRootOrEmpty(folder))
        return false;
    return DeleteTree(folder);
}

}  // namespace fileoperation
