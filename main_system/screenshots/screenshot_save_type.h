#pragma once

#include <string>

namespace kolm0 {

// The screenshot file type the player chose (0 BMP, 1 JPEG), kept in
// "ScreenshotSaveType.sav" in the save-data folder.
class CScreenshotSaveType {
public:
    CScreenshotSaveType() = default;
    virtual ~CScreenshotSaveType() = default;

    // saveDataFolder ends with a backslash. type is written only on success;
    // the caller uses 0 otherwise.
    bool Load(const std::string& saveDataFolder, int& type) const;
    // Replaces the file whole or not at all.
    bool Save(const std::string& saveDataFolder, int type) const;

private:
    std::string m_fileName = "ScreenshotSaveType.sav";
};

}  // namespace kolm0
