#pragma once

#include <string>

namespace kolm0 {

// The save-folder choice written by an installer ("SaveFolderSetting.ini", a
// binary file tagged "SFSF"): 0 documents folder, 1 application-data folder,
// 2 the game folder.
class CSaveFolderSetting {
public:
    CSaveFolderSetting() = default;
    virtual ~CSaveFolderSetting() = default;

    // A missing file (or a folder of that name) gives mode 0 and succeeds; a
    // damaged one fails and leaves mode 0.
    bool Load(const std::string& path);

    int GetMode() const { return m_mode; }

private:
    int m_mode = 0;
};

}  // namespace kolm0
