/*
 * Turns entry names into lookup keys and archive names into full paths, so that different
 * spellings of one name meet.
 */
#include "data_files/qpk/qpk_names.h"

#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/text/path_functions.h"

namespace qpkfactory {

std::string ToBackslash(const std::string& name) {
    std::string result = name;
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (common::IsLeadByte(static_cast<unsigned char>(result[i]))) {
            ++i;
        } else if (result[i] == '/') {
            result[i] = '\\';
        }
    }
    return result;
}

std::string MakeKey(const std::string& name) {
    // Storing and searching must both use this function, or entries would not be found.
    // "IMG/Logo.PNG" becomes "img\logo".
    return ToBackslash(common::ToLower(common::RemoveExtension(name)));
}

bool MakeArchivePath(const std::string& name, std::string& path) {
    filesystem::CFilePath folder;
    folder.SetBaseFolder();
    return filesystem::JoinInsideFolder(folder.GetPath(), common::RemoveExtension(name) + ".qpk", path);
}

}  // namespace qpkfactory
