#pragma once

#include <string>

namespace fileoperation {

// Deletes a folder tree: sub-folders first (in list order), then the files,
// then the folder itself; the first failure ends it with false. Links are
// removed themselves, never followed. Hidden files stay, so their folder
// does too (false).
class CDeleteFolder {
public:
    CDeleteFolder() = default;
    virtual ~CDeleteFolder() = default;

    // An empty path, "\" or a drive root gives false at once.
    bool Delete(const std::string& folder);
};

}  // namespace fileoperation
