/*
 * Stores the screenshot type as the tag "SST", the version 0 and one integer. The object holds no
 * type itself: Load hands the value out through its parameter and Save takes it from the caller.
 */
#include "main_system/screenshot_save_type.h"

#include <cstdint>
#include <vector>

#include "foundation/file_functions.h"
#include "foundation/file_image_analyser.h"
#include "foundation/file_image_maker.h"

namespace kolm0 {

bool CScreenshotSaveType::Load(const std::string& saveDataFolder, int& type) const {
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(saveDataFolder + m_fileName, bytes)) {
        return false;
    }
    fileimage::CFileImageAnalyser reader(bytes);
    std::string tag;
    std::int32_t version = 0;
    std::int32_t value = 0;
    // Each read advances the reader, so this order must match Save. A stored 2 or -1 is refused
    // like a wrong tag.
    if (!reader.ReadCString(tag) || tag != "SST" || !reader.ReadInt(version) || version != 0 ||
        !reader.ReadInt(value) || (value != 0 && value != 1)) {
        return false;
    }
    type = value;
    return true;
}

// The type is written unchecked; a value other than 0 or 1 is saved but refused by the next Load.
bool CScreenshotSaveType::Save(const std::string& saveDataFolder, int type) const {
    fileimage::CFileImageMaker image;
    image.WriteString("SST");
    image.WriteInt(0);
    image.WriteInt(type);
    return filesystem::SaveFile(image.GetVector(), saveDataFolder + m_fileName);
}

}  // namespace kolm0
