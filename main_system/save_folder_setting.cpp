/*
 * Reads the save-folder mode from a small tagged binary file, storing it only after the tag,
 * version and range have all passed.
 */
#include "main_system/save_folder_setting.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"

namespace kolm0 {

bool CSaveFolderSetting::Load(const std::string& path) {
    // Reset first, so a missing or rejected file leaves mode 0 rather than an earlier value.
    m_mode = 0;
    // A missing file is a valid state and succeeds with mode 0; an unreadable one fails.
    if (!filesystem::FileExists(path)) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes)) {
        return false;
    }
    fileimage::CFileImageAnalyser reader(bytes);
    char tag[4];
    std::int32_t version = 0;
    std::int32_t mode = 0;
    // The unsigned cast covers both bounds in one test: -1 becomes 4294967295, which is above 2,
    // so only 0, 1 and 2 pass.
    if (!reader.ReadBytes(tag, sizeof(tag)) || std::memcmp(tag, "SFSF", 4) != 0 || !reader.ReadInt(version) ||
        version != 0 || !reader.ReadInt(mode) || static_cast<std::uint32_t>(mode) > 2) {
        return false;
    }
    m_mode = mode;
    return true;
}

}  // namespace kolm0
