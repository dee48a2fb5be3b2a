/*
 * Keeps the screenshot folder in a binary file made of the tag "SSF", the version 0 and the folder
 * string. Save writes these in the order in which Load checks them, so a change to one needs the
 * same change in the other.
 */
#include "main_system/screenshot_folder_path.h"

#include <cstdint>
#include <vector>

#include "foundation/file_functions.h"
#include "foundation/file_image_analyser.h"
#include "foundation/file_image_maker.h"

namespace kolm0 {

bool CScreenshotFolderPath::Load(const std::string& saveDataFolder) {
    m_folder.clear();
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(saveDataFolder + m_fileName, bytes)) {
        return false;
    }
    fileimage::CFileImageAnalyser reader(bytes);
    std::string tag;
    std::int32_t version = 0;
    std::string folder;
    // The || chain reads the fields in file order and stops at the first mismatch, so the folder
    // is read only behind a known head.
    if (!reader.ReadCString(tag) || tag != "SSF" || !reader.ReadInt(version) || version != 0 ||
        !reader.ReadCString(folder)) {
        return false;
    }
    // Assigned last, so a failed read leaves the member empty.
    m_folder = folder;
    return true;
}

bool CScreenshotFolderPath::Save(const std::string& saveDataFolder) const {
    fileimage::CFileImageMaker image;
    image.WriteString("SSF");
    image.WriteInt(0);
    image.WriteString(m_folder);
    return filesystem::SaveFile(image.GetVector(), saveDataFolder + m_fileName);
}

}  // namespace kolm0
