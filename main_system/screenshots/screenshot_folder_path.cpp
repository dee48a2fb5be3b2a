/*
 * Loads and saves the screenshot folder through the shared settings-file helpers, supplying the
 * tag "SSF" and a callback for the single string.
 */
#include "main_system/screenshots/screenshot_folder_path.h"

#include "main_system/screenshots/screenshot_setting_file.h"

namespace kolm0 {

bool CScreenshotFolderPath::Load(const std::string& saveDataFolder) {
    m_folder.clear();
    std::string folder;
    // The string goes into a local first, so whatever a failed read leaves there never reaches
    // m_folder.
    if (!LoadScreenshotSettingFile(
            saveDataFolder + m_fileName, "SSF",
            [&folder](fileimage::CFileImageAnalyser& reader) { return reader.ReadCString(folder); })) {
        return false;
    }
    m_folder = folder;
    return true;
}

// The lambda can capture this because the helper calls it before returning.
bool CScreenshotFolderPath::Save(const std::string& saveDataFolder) const {
    return SaveScreenshotSettingFile(
        saveDataFolder + m_fileName, "SSF",
        [this](fileimage::CFileImageMaker& image) { image.WriteString(m_folder); });
}

}  // namespace kolm0
