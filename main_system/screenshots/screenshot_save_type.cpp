/*
 * Loads and saves the screenshot type through the shared settings-file helpers, with the tag "SST"
 * and one integer as the value. The type lives with the caller, not in this object.
 */
#include "main_system/screenshots/screenshot_save_type.h"

#include <cstdint>

#include "main_system/screenshots/screenshot_setting_file.h"

namespace kolm0 {

bool CScreenshotSaveType::Load(const std::string& saveDataFolder, int& type) const {
    std::int32_t value = 0;
    if (!LoadScreenshotSettingFile(saveDataFolder + m_fileName, "SST",
                                   [&value](fileimage::CFileImageAnalyser& reader) {
                                       // The range check sits in the callback, so a stored 2 makes
                                       // the whole load fail just as a wrong tag does.
                                       return reader.ReadInt(value) && (value == 0 || value == 1);
                                   })) {
        return false;
    }
    // Reached only after every check, so the caller's type keeps its value on failure.
    type = value;
    return true;
}

bool CScreenshotSaveType::Save(const std::string& saveDataFolder, int type) const {
    return SaveScreenshotSettingFile(saveDataFolder + m_fileName, "SST",
                                     [type](fileimage::CFileImageMaker& image) { image.WriteInt(type); });
}

}  // namespace kolm0
