#pragma once

#include <string>

namespace kolm0 {

// The folder the player chose for screenshots, kept in
// "ScreenshotFolderPath.sav" in the save-data folder.
class CScreenshotFolderPath {
public:
    CScreenshotFolderPath() = default;
    virtual ~CScreenshotFolderPath() = default;

    // saveDataFolder ends with a backslash. Any failure, a missing file
    // included, fails and leaves the folder empty.
    bool Load(const std::string& saveDataFolder);
    // Replaces the file whole or not at all.
    bool Save(const std::string& saveDataFolder) const;

    const std::string& GetFolder() const { return m_folder; }
    void SetFolder(const std::string& folder) { m_folder = folder; }

private:
    std::string m_folder;
    std::string m_fileName = "ScreenshotFolderPath.sav";
};

}  // namespace kolm0
