/*
 * Handles the head shared by the screenshot settings files and leaves the value to a callback.
 * Loading and saving mirror each other: tag, version, then value, all through one reader or one
 * image.
 */
#include "main_system/screenshot_setting_file.h"

#include <cstdint>
#include <vector>

#include "foundation/files/file_functions.h"

namespace kolm0 {

bool LoadScreenshotSettingFile(const std::string& path, const std::string& tag,
                               const std::function<bool(fileimage::CFileImageAnalyser&)>& readValue) {
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes)) {
        return false;
    }
    fileimage::CFileImageAnalyser reader(bytes);
    std::string fileTag;
    std::int32_t version = 0;
    // The && chain keeps the reads in file order and calls readValue only once the head matches,
    // with the reader standing at the value.
    return reader.ReadCString(fileTag) && fileTag == tag && reader.ReadInt(version) && version == 0 &&
           readValue(reader);
}

bool SaveScreenshotSettingFile(const std::string& path, const std::string& tag,
                               const std::function<void(fileimage::CFileImageMaker&)>& writeValue) {
    fileimage::CFileImageMaker image;
    image.WriteString(tag);
    image.WriteInt(0);
    // Appends after the head, so the callback must write just what its readValue counterpart
    // reads.
    writeValue(image);
    return filesystem::SaveFile(image.GetVector(), path);
}

}  // namespace kolm0
